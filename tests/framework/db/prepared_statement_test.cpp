// Prepared statements, the binder and the controller base on a real SQLite file.
#include "framework/db/DbController.h"
#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "tests/framework/db/test_models.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using zor::SQL_DONE;
using zor::SqliteQuery;

namespace {

// Each test works on a new file with two tables: items, made from a model, and texts, whose NOT
// NULL column gives the tests a step that fails on demand. Members are destroyed in reverse order,
// so the model goes before the connection it was built on, and the directory goes last.
class PreparedStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(db.open(dir.filePath(QStringLiteral("study.db")).toStdString()), 0);
        items.reset(zor_test::makeItemsModel(&db));
        ASSERT_EQ(db.createTable(items.get()), 0);
        ASSERT_EQ(db.exec("CREATE TABLE texts (id INTEGER PRIMARY KEY, t TEXT NOT NULL)"), 0);
    }

    // Reads a value back through a separate query, so the checks see what was stored and not what
    // was bound.
    QVariant cell(const std::string& sql) { return db.scalar(sql); }

    QTemporaryDir dir;
    zor::SqliteDb db;
    std::unique_ptr<zor::DbModel> items;
};

// The statement starts without a connection and gets it from prepareInsert. Its placeholders are
// name at 1 and amount at 2; id is not bound, so SQLite numbers the rows 1 and 2.
TEST_F(PreparedStatementTest, InsertRowsThroughPrepareInsert)
{
    SqliteQuery insert;
    ASSERT_EQ(db.prepareInsert(items.get(), &insert), 0);
    EXPECT_EQ(insert.bindString(1, "first"), 0);
    EXPECT_EQ(insert.bindDouble(2, 2.5), 0);
    EXPECT_EQ(insert.step(), SQL_DONE);
    EXPECT_EQ(insert.lastInsertId(), 1);
    EXPECT_EQ(insert.reset(), 0);

    // Bound values stay after a reset; a new bind replaces one.
    EXPECT_EQ(insert.bindText(1, "second"), 0);
    EXPECT_EQ(insert.step(), SQL_DONE);
    EXPECT_EQ(insert.lastInsertId(), 2);

    EXPECT_EQ(cell("SELECT name FROM items WHERE id = 1").toString(), QStringLiteral("first"));
    // Amount was bound for the first row only; row 2 has 2.5 because the reset kept it.
    EXPECT_EQ(cell("SELECT amount FROM items WHERE id = 2").toDouble(), 2.5);
    EXPECT_EQ(cell("SELECT name FROM items WHERE id = 2").toString(), QStringLiteral("second"));
}

TEST_F(PreparedStatementTest, FailingPrepareBindAndStepReturnNonZero)
{
    SqliteQuery statement(&db);
    EXPECT_NE(statement.bindInt(1, 1), 0) << "nothing prepared";
    EXPECT_NE(statement.step(), SQL_DONE) << "nothing prepared";

    EXPECT_NE(statement.prepare("INSERT INTO nowhere VALUES (?)"), 0);
    EXPECT_NE(db.lastErrorText().find("nowhere"), std::string::npos) << db.lastErrorText();
    EXPECT_NE(statement.errorCode(), 0);

    ASSERT_EQ(statement.prepare("INSERT INTO texts (id, t) VALUES (?, ?)"), 0);
    // Positions count from 1 and the statement has two, so 0 and 3 lie just outside on either
    // side.
    EXPECT_NE(statement.bindInt(0, 1), 0);
    EXPECT_NE(statement.bindInt(3, 1), 0);
    EXPECT_NE(db.lastErrorText().find("position 3"), std::string::npos);
    EXPECT_EQ(statement.bindInt(1, 1), 0);
    // Binding null is accepted; the NOT NULL rule is applied only when the row is written, in
    // step().
    EXPECT_EQ(statement.bindNull(2), 0);
    const int failed = statement.step();
    EXPECT_NE(failed, SQL_DONE);
    // Step reports success as SQL_DONE and the other calls as 0, so a failure must equal neither.
    EXPECT_NE(failed, 0);
    EXPECT_NE(db.lastErrorText().find("NOT NULL"), std::string::npos) << db.lastErrorText();
    EXPECT_EQ(cell("SELECT COUNT(*) FROM texts").toInt(), 0);

    // The statement recovers once its values are valid.
    EXPECT_EQ(statement.bindString(2, "ok"), 0);
    // A successful bind clears the error of the failed step, and no reset() is needed before
    // stepping again. The id bound earlier, 1, is still in place.
    EXPECT_EQ(statement.errorCode(), 0);
    EXPECT_EQ(statement.step(), SQL_DONE);
}

TEST_F(PreparedStatementTest, QuotedQuestionMarksAreNoPlaceholders)
{
    SqliteQuery statement(&db);
    ASSERT_EQ(statement.prepare("INSERT INTO texts (id, t) VALUES (?, 'why?')"), 0);
    EXPECT_EQ(statement.bindInt(1, 4), 0);
    // Only the first question mark is a placeholder, so there is no position 2 to bind.
    EXPECT_NE(statement.bindInt(2, 4), 0);
    EXPECT_EQ(statement.step(), SQL_DONE);
    EXPECT_EQ(cell("SELECT t FROM texts WHERE id = 4").toString(), QStringLiteral("why?"));
}

// A failing INSERT undoes only itself and leaves the transaction open. The commit must return its
// own result, not the error left on the connection by the step before it.
TEST_F(PreparedStatementTest, CommitAfterAFailedStepReportsSuccess)
{
    zor::SqliteTransaction transaction(&db);
    ASSERT_EQ(transaction.begun(), 0);
    SqliteQuery insert(&db);
    ASSERT_EQ(insert.prepare("INSERT INTO texts (id, t) VALUES (?, ?)"), 0);
    insert.bindInt(1, 1);
    insert.bindString(2, "kept");
    ASSERT_EQ(insert.step(), SQL_DONE);
    insert.bindNull(2);
    ASSERT_NE(insert.step(), SQL_DONE);
    EXPECT_EQ(transaction.commit(), 0);
    EXPECT_EQ(cell("SELECT t FROM texts").toString(), QStringLiteral("kept"));
}

TEST_F(PreparedStatementTest, BinderBindsValuesAsText)
{
    // A TEXT column shows the difference: SQLite would store a bound real 100 there as 100.0,
    // while the binder's text stays 100.
    ASSERT_EQ(db.exec("CREATE TABLE raw (id INTEGER PRIMARY KEY, v TEXT)"), 0);
    SqliteQuery insert(&db);
    ASSERT_EQ(insert.prepare("INSERT INTO raw (v) VALUES (?)"), 0);
    zor::SqliteBinder binder(&insert);
    const struct {
        std::function<int()> bind;
        const char* text;
    } cases[] = {
        {[&] { return binder.bindDouble(1, 0.1); }, "0.1"},
        {[&] { return binder.bindDouble(1, 1234.5); }, "1234.5"},
        {[&] { return binder.bindDouble(1, 100); }, "100"},
        {[&] { return binder.bindDouble(1, 1.0 / 3.0); }, "0.333333333333333"},
        {[&] { return binder.bindInt(1, -1); }, "-1"},
        {[&] { return binder.bindString(1, QStringLiteral("Ærø")); }, "Ærø"},
    };
    // Follows the ids SQLite assigns: the table is new and each case adds one row, so case by case
    // they run 1, 2, 3.
    int id = 0;
    for (const auto& c : cases) {
        ASSERT_EQ(c.bind(), 0);
        ASSERT_EQ(insert.step(), SQL_DONE);
        ++id;
        EXPECT_EQ(cell("SELECT v FROM raw WHERE id = " + std::to_string(id)).toString(),
                  QString::fromUtf8(c.text));
    }
    // The statement has one placeholder; the binder passes the refusal on to its caller.
    EXPECT_NE(binder.bindInt(2, 1), 0);
}

TEST_F(PreparedStatementTest, BinderWritesDoublesAsTheToolkitsFifteenDigitText)
{
    // Stored studies hold the toolkit's QString::number(value, 'g', 15) text of each time.
    ASSERT_EQ(db.exec("CREATE TABLE raw (id INTEGER PRIMARY KEY, v TEXT)"), 0);
    // Many of these sit where 15-digit text changes form: 123456789012345 is written out, but 1e15
    // needs 16 digits and becomes 1e+15. Rounding can move a value across: 99999999999999.95
    // becomes 100000000000000. The smallest and largest doubles, negative zero and the infinities
    // are covered too.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  1e-5,
                                  1.23456789012345e-5,
                                  0.0001,
                                  123456789012345.0,
                                  1234567890123456.0,
                                  1e15,
                                  1e16,
                                  1e300,
                                  5e-324,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  0.1 + 0.2,
                                  1.0 / 3.0,
                                  -14701.090277777777,
                                  99999999999999.95,
                                  0.000099999999999999995};
    // The fixed seed repeats the same values on every run with a given standard library, so the
    // index printed on a failure can be looked up again.
    std::mt19937_64 random(20261219);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    // Scaling by powers of two from -30 to 30 spreads the values over many magnitudes, up to about
    // 1.07e9, with both signs.
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::ldexp(mantissa(random), exponent(random)));
    for (int i = 0; i < 3000; ++i) // whole minutes in days, the travel times of a study
        values.push_back(static_cast<double>(random() % 50000000) * 60.0 / 86400.0);

    // One transaction around some 6000 inserts; without it every insert would be a commit of its
    // own.
    zor::SqliteTransaction transaction(&db);
    ASSERT_EQ(transaction.begun(), 0);
    SqliteQuery insert(&db);
    ASSERT_EQ(insert.prepare("INSERT INTO raw (id, v) VALUES (?, ?)"), 0);
    zor::SqliteBinder binder(&insert);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The index serves as the id, so ORDER BY id puts row i of the result beside values[i].
        ASSERT_EQ(binder.bindInt(1, static_cast<int>(i)), 0);
        ASSERT_EQ(binder.bindDouble(2, values[i]), 0);
        ASSERT_EQ(insert.step(), SQL_DONE);
    }
    ASSERT_EQ(transaction.commit(), 0);
    zor::TableData stored(&db, "SELECT v FROM raw ORDER BY id");
    ASSERT_EQ(stored.rows(), static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(stored.value(static_cast<int>(i), 0).toString(),
                  QString::number(values[i], 'g', 15))
            << "value " << i;
}

TEST_F(PreparedStatementTest, ClosingTheConnectionEndsItsStatements)
{
    // Held by pointer so that the test can destroy the statement after its connection has closed.
    auto insert = std::make_unique<SqliteQuery>(&db);
    ASSERT_EQ(insert->prepare("INSERT INTO texts (id, t) VALUES (?, ?)"), 0);
    // Must succeed although a statement is still prepared; plain SQLite refuses to close a
    // connection in that state.
    ASSERT_EQ(db.close(), 0);
    // The statement was finalized with its connection: it reports that and then goes quietly.
    EXPECT_NE(insert->bindInt(1, 1), 0);
    EXPECT_NE(insert->step(), SQL_DONE);
    insert.reset();

    // The connection opens again on next use, with nothing left over.
    SqliteQuery again(&db);
    ASSERT_EQ(again.prepare("INSERT INTO texts (id, t) VALUES (?, ?)"), 0);
    again.bindInt(1, 1);
    again.bindString(2, "after");
    EXPECT_EQ(again.step(), SQL_DONE);
    EXPECT_EQ(cell("SELECT t FROM texts").toString(), QStringLiteral("after"));
}

// The binder sends 0.25 as text, and the column's declared type makes SQLite convert it to a
// number on storing. In a TEXT column, as in the raw tables above, it stays text.
TEST_F(PreparedStatementTest, NumbersBoundAsTextAreStoredAsNumbers)
{
    SqliteQuery insert(&db);
    ASSERT_EQ(db.prepareInsert(items.get(), &insert), 0);
    zor::SqliteBinder binder(&insert);
    binder.bindString(1, QStringLiteral("n"));
    binder.bindDouble(2, 0.25);
    ASSERT_EQ(insert.step(), SQL_DONE);
    EXPECT_EQ(cell("SELECT typeof(amount) FROM items").toString(), QStringLiteral("real"));
}

TEST_F(PreparedStatementTest, BindNullStoresNull)
{
    SqliteQuery insert(&db);
    ASSERT_EQ(db.prepareInsert(items.get(), &insert), 0);
    insert.bindString(1, "none");
    ASSERT_EQ(insert.bindNull(2), 0);
    ASSERT_EQ(insert.step(), SQL_DONE);
    zor::TableData data(&db, "SELECT amount FROM items");
    ASSERT_EQ(data.rows(), 1);
    EXPECT_TRUE(data.value(0, 0).isNull());
    // A null reads as 0.0, the same as a stored zero, so callers that care have to ask isNull()
    // first.
    EXPECT_EQ(data.doubleValue(0, 0), 0.0);
}

// The controller only keeps the pointers it is given, and a missing one reads as null. The model
// belongs to the unique_ptr and the connection to this function; both are declared first, so they
// outlive the controllers.
TEST(DbController, HoldsWithoutOwning)
{
    std::unique_ptr<zor::DbModel> model(zor_test::makeItemsModel());
    zor::SqliteDb db(QStringLiteral("controller"));
    const zor::DbController none;
    const zor::DbController modelOnly(model.get());
    const zor::DbController both(&db, model.get());
    EXPECT_EQ(none.database(), nullptr);
    EXPECT_EQ(none.model(), nullptr);
    EXPECT_EQ(modelOnly.database(), nullptr);
    EXPECT_EQ(modelOnly.model(), model.get());
    EXPECT_EQ(both.database(), &db);
    EXPECT_EQ(both.model(), model.get());
}

} // namespace
