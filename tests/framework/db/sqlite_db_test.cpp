// The connection on a real SQLite file: statements, result sets, transactions and the
// schema operations.
#include "framework/db/DbView.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "tests/framework/db/test_models.h"
#include "tests/support/FullDisk.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>

using zor::SqliteDb;
using zor::TableData;

namespace {

// Only SqliteTransaction begins, commits and rolls back: the steps are out of any other code's
// reach (an access the class refuses is no match here).
template <typename Db, typename = void> struct BeginsOutside : std::false_type {};
// Chosen only when calling transaction() from here compiles. A missing or inaccessible member
// makes the substitution fail quietly, and the false primary template is used instead.
template <typename Db>
struct BeginsOutside<Db, std::void_t<decltype(std::declval<Db&>().transaction())>>
    : std::true_type {};
template <typename Db, typename = void> struct CommitsOutside : std::false_type {};
template <typename Db>
struct CommitsOutside<Db, std::void_t<decltype(std::declval<Db&>().commit())>> : std::true_type {
};
template <typename Db, typename = void> struct RollsBackOutside : std::false_type {};
template <typename Db>
struct RollsBackOutside<Db, std::void_t<decltype(std::declval<Db&>().rollback())>>
    : std::true_type {};
static_assert(!BeginsOutside<SqliteDb>::value && !CommitsOutside<SqliteDb>::value &&
                  !RollsBackOutside<SqliteDb>::value,
              "a transaction's steps are SqliteTransaction's alone");
// A detection that never matched would pass the assertion above for the wrong reason; this one
// must match.
static_assert(CommitsOutside<zor::SqliteTransaction>::value, "the detection sees a public step");

// Gives each test a connection to a file in a temporary folder of its own, so no table or row
// carries over from one test to another.
class SqliteDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(db.open(path()), 0);
    }

    std::string path() const { return dir.filePath(QStringLiteral("study.db")).toStdString(); }

    // The assertion returns from this helper only: after a failed statement the test is marked
    // failed but carries on with its next line.
    void exec(const std::string& sql) { ASSERT_EQ(db.exec(sql), 0) << db.lastErrorText(); }

    // Declared before db, so it is destroyed after it: the folder is still there while the
    // connection goes away.
    QTemporaryDir dir;
    SqliteDb db;
};

// open() in SetUp() has already returned 0, yet no file exists until close().
TEST_F(SqliteDbTest, CloseOfAnUnusedConnectionCreatesTheFile)
{
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path())));
    EXPECT_EQ(db.close(), 0);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path())));
}

// A return of 0 from open() does not prove that the file can be opened. The first statement is
// where a missing folder shows.
TEST_F(SqliteDbTest, UnopenableFileShowsAtFirstUse)
{
    SqliteDb other(QStringLiteral("unopenable"));
    EXPECT_EQ(other.open(dir.filePath(QStringLiteral("missing/folder/x.db")).toStdString()), 0);
    EXPECT_NE(other.exec("CREATE TABLE a (x INTEGER)"), 0);
    EXPECT_FALSE(other.lastErrorText().empty());
}

// An empty result and a failed statement both give an invalid scalar, so the value alone does not
// tell them apart.
TEST_F(SqliteDbTest, ScalarAndQueryMap)
{
    exec("CREATE TABLE m (k INTEGER, v TEXT)");
    EXPECT_FALSE(db.scalar("SELECT v FROM m").isValid());
    EXPECT_TRUE(db.queryMap("SELECT k, v FROM m").isEmpty());

    exec("INSERT INTO m VALUES (1, 'a'), (2, 'b'), (1, 'c')");
    // Key 1 comes twice, with 'a' and then 'c'. The later row replaces the earlier one, so the
    // order of the SELECT decides which value stays.
    const QMap<int, QString> map = db.queryMap("SELECT k, v FROM m ORDER BY rowid");
    EXPECT_EQ(map, (QMap<int, QString>{{1, QStringLiteral("c")}, {2, QStringLiteral("b")}}));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM m").toInt(), 3);
    EXPECT_FALSE(db.scalar("SELECT nothing FROM nowhere").isValid());
}

// A failed query gives an empty map, just as an empty table does. NULL reads as 0, and for the
// repeated key 3 the later value 9 replaces 7.
TEST_F(SqliteDbTest, QueryIntMapCountsPerKey)
{
    exec("CREATE TABLE c (k INTEGER, n INTEGER)");
    EXPECT_TRUE(db.queryIntMap("SELECT k, n FROM c").isEmpty());
    EXPECT_TRUE(db.queryIntMap("SELECT k, n FROM nowhere").isEmpty());
    exec("INSERT INTO c VALUES (3, 7), (5, NULL), (3, 9)");
    EXPECT_EQ(db.queryIntMap("SELECT k, n FROM c ORDER BY rowid"),
              (QMap<int, int>{{3, 9}, {5, 0}}));
    EXPECT_EQ(db.queryIntMap("SELECT k, COUNT(*) FROM c GROUP BY k"),
              (QMap<int, int>{{3, 2}, {5, 1}}));
}

// rows() is 0 before any query, but -1 after one that found nothing or failed. Testing for 0
// therefore misses an empty result; columns() separates the two cases, with 2 for the empty result
// and 0 for the failed one.
TEST_F(SqliteDbTest, TableDataCountsRowsItself)
{
    exec("CREATE TABLE r (k INTEGER, v TEXT)");
    TableData none;
    EXPECT_EQ(none.rows(), 0);
    EXPECT_EQ(none.columns(), 0);

    TableData empty;
    db.query(&empty, "SELECT k, v FROM r");
    EXPECT_EQ(empty.rows(), -1);
    EXPECT_EQ(empty.columns(), 2);
    EXPECT_FALSE(empty.value(0, 0).isValid());
    EXPECT_EQ(empty.intValue(0, 0), 0);
    EXPECT_EQ(empty.stringValue(0, 1), QString());

    TableData failed;
    db.query(&failed, "SELECT k FROM no_such_table");
    EXPECT_EQ(failed.rows(), -1);
    EXPECT_EQ(failed.columns(), 0);
    EXPECT_NE(db.lastErrorText().find("no_such_table"), std::string::npos);

    // More rows than the toolkit fetches at once.
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700) "
         "INSERT INTO r SELECT i, 'row ' || i FROM n");
    // Rows count from 0 while k starts at 1, so row 350 holds 'row 351', and row 2 holds k = 3
    // with 3 * 0.5 = 1.5. Row 700 is one past the last and reads as invalid.
    TableData all;
    db.query(&all, "SELECT k, v, k * 0.5 FROM r ORDER BY k");
    ASSERT_EQ(all.rows(), 700);
    EXPECT_EQ(all.columns(), 3);
    EXPECT_EQ(all.intValue(699, 0), 700);
    EXPECT_EQ(all.stringValue(350, 1), QStringLiteral("row 351"));
    EXPECT_DOUBLE_EQ(all.doubleValue(2, 2), 1.5);
    EXPECT_FALSE(all.value(700, 0).isValid());
}

// The text goes in as part of the statement and is checked twice: read back through the toolkit's
// string type, and compared inside SQLite.
TEST_F(SqliteDbTest, TextSurvivesAsUtf8)
{
    exec("CREATE TABLE s (name TEXT)");
    const std::string name = "Øresund – 鱼 site";
    exec("INSERT INTO s VALUES ('" + name + "')");
    EXPECT_EQ(db.scalar("SELECT name FROM s").toString().toStdString(), name);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM s WHERE name = '" + name + "'").toInt(), 1);
}

// Reads table r, which the test has to create before it runs the view.
class SiteView : public zor::DbView {
public:
    std::string sql() const override { return "SELECT k FROM r WHERE k > 1 ORDER BY k"; }
};

TEST_F(SqliteDbTest, QueryViewRunsTheViewsSelect)
{
    exec("CREATE TABLE r (k INTEGER)");
    exec("INSERT INTO r VALUES (1), (2), (3)");
    SiteView view;
    TableData data;
    db.queryView(&data, &view);
    ASSERT_EQ(data.rows(), 2);
    EXPECT_EQ(data.intValue(0, 0), 2);
}

// A statement that fails inside a transaction does not end it: the row inserted before the
// failures is still there to commit.
TEST_F(SqliteDbTest, FailuresAreReportedAndCommitReportsItsOwnSuccess)
{
    exec("CREATE TABLE c (k INTEGER NOT NULL)");
    {
        zor::SqliteTransaction transaction(&db);
        ASSERT_EQ(transaction.begun(), 0);
        exec("INSERT INTO c VALUES (1)");
        EXPECT_NE(db.exec("INSERT INTO c VALUES (NULL)"), 0);
        EXPECT_NE(db.lastErrorText().find("NOT NULL"), std::string::npos) << db.lastErrorText();
        EXPECT_NE(db.exec("this is not sql"), 0);
        // The temporary ends with this statement, and its destructor must leave the outer
        // transaction open, or the commit below would fail.
        EXPECT_NE(zor::SqliteTransaction(&db).begun(), 0) << "nested transaction";
        EXPECT_EQ(transaction.commit(), 0);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM c").toInt(), 1);

    {
        // Leaves its scope without a commit, so the row with 2 is undone and the count stays 1.
        zor::SqliteTransaction dropped(&db);
        ASSERT_EQ(dropped.begun(), 0);
        exec("INSERT INTO c VALUES (2)");
        EXPECT_NE(db.exec("INSERT INTO c VALUES (NULL)"), 0);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM c").toInt(), 1);

    // A transaction ended behind its back: its commit finds none active.
    zor::SqliteTransaction ended(&db);
    ASSERT_EQ(ended.begun(), 0);
    exec("ROLLBACK");
    EXPECT_NE(ended.commit(), 0) << "no transaction is active";
}

TEST_F(SqliteDbTest, ATransactionLeftWithoutCommitIsRolledBack)
{
    exec("CREATE TABLE t (k INTEGER)");
    {
        zor::SqliteTransaction kept(&db);
        ASSERT_EQ(kept.begun(), 0);
        exec("INSERT INTO t VALUES (1)");
        {
            // One inside it does not begin, and ending it leaves the open one alone.
            zor::SqliteTransaction inner(&db);
            EXPECT_NE(inner.begun(), 0);
            EXPECT_NE(inner.commit(), 0);
        }
        exec("INSERT INTO t VALUES (2)");
        EXPECT_EQ(kept.commit(), 0);
    }
    {
        zor::SqliteTransaction dropped(&db);
        ASSERT_EQ(dropped.begun(), 0);
        exec("INSERT INTO t VALUES (3)");
    }
    // Rows 1 and 2 were committed around the failed inner transaction; 3 was dropped with its own.
    EXPECT_EQ(db.scalar("SELECT group_concat(k) FROM t").toString(), QStringLiteral("1,2"));
    EXPECT_EQ(zor::SqliteTransaction(&db).begun(), 0) << "no transaction is left open";
}

TEST_F(SqliteDbTest, ACommitThatFindsTheDiskFullKeepsItsOwnError)
{
    exec("CREATE TABLE b (x BLOB)");
    // The file is closed before it is measured, so that its size already includes the new table.
    db.close();
    ASSERT_EQ(db.open(path()), 0);
    const qint64 size = QFileInfo(QString::fromStdString(path())).size();
    {
        zor::SqliteTransaction transaction(&db);
        ASSERT_EQ(transaction.begun(), 0);
        exec("INSERT INTO b VALUES (zeroblob(1000000))");
        // Set after the insert, so that the commit is what meets the limit: 16384 bytes of growth
        // cannot hold a blob of 1000000. It is also destroyed before transaction, being declared
        // later.
        const sorel_test::FullDisk full(rlim_t(size) + 16384);
        EXPECT_NE(transaction.commit(), 0);
    }
    // What is reported is why the commit failed, not what the clean-up after it met.
    // (SQLite calls it a full disk or an I/O error, depending on which file it was writing.)
    const std::string error = db.lastErrorText();
    EXPECT_TRUE(error.find("disk is full") != std::string::npos ||
                error.find("disk I/O error") != std::string::npos)
        << error;
    // Runs after the error text was copied, and shows that nothing of the failed commit stayed in
    // the table.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM b").toInt(), 0);
}

TEST_F(SqliteDbTest, SchemaOperations)
{
    std::unique_ptr<zor::DbModel> items(zor_test::makeItemsModel(&db));
    // Differs from items in letter case alone. SQLite itself ignores case in table names, so
    // tableExists() is stricter than the database.
    std::unique_ptr<zor::DbModel> upper(zor_test::makeItemsModel(&db, "Items"));

    EXPECT_FALSE(db.tableExists(items.get()));
    EXPECT_NE(db.dropTable(items.get()), 0) << "missing table";
    ASSERT_EQ(db.createTable(items.get()), 0);
    EXPECT_TRUE(db.tableExists(items.get()));
    EXPECT_FALSE(db.tableExists(upper.get())) << "names compare case-sensitively";
    EXPECT_NE(db.createTable(items.get()), 0) << "table exists";

    // Column 1 is name, which gives the index the name idx_items_name that is looked up below.
    ASSERT_EQ(db.createIndex(items.get(), 1), 0);
    EXPECT_NE(db.createIndex(items.get(), 1), 0) << "index exists";
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = "
                        "'idx_items_name'")
                  .toInt(),
              1);

    exec("INSERT INTO items (name, amount) VALUES ('a', 1.5), ('b', 2)");
    EXPECT_TRUE(db.rowExists(items.get(), 1, QStringLiteral("b")));
    // Pasted into the SQL, this text would match every row; no match means it was compared as a
    // plain value.
    EXPECT_FALSE(db.rowExists(items.get(), 1, QStringLiteral("b' OR 1 = 1 --")));
    // Removes the rows and keeps the table, unlike dropTable() below.
    EXPECT_EQ(db.clearTable(items.get()), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM items").toInt(), 0);
    EXPECT_TRUE(db.tableExists(items.get()));
    EXPECT_EQ(db.dropTable(items.get()), 0);
    EXPECT_FALSE(db.tableExists(items.get()));
}

TEST_F(SqliteDbTest, TableNamesByKind)
{
    exec("CREATE TABLE one (x INTEGER)");
    exec("CREATE VIEW two AS SELECT x FROM one");
    using Names = std::vector<std::string>;
    EXPECT_EQ(db.tableNames(SqliteDb::Tables), Names{"one"});
    EXPECT_EQ(db.tableNames(SqliteDb::Views), Names{"two"});
    // With 5 as the kind, tables and views come back in one list.
    EXPECT_EQ(db.tableNames(5), (Names{"one", "two"}));
}

} // namespace

namespace {

// Values are bound to the ? marks in list order. The text holds both kinds of quote, a semicolon
// and a comment mark, any of which could change a statement it was pasted into.
TEST_F(SqliteDbTest, BoundValuesStayOutOfTheSqlText)
{
    exec("CREATE TABLE b (k INTEGER, v TEXT)");
    const QString tricky = QStringLiteral("O'Brien \"x\"; DROP TABLE b --");
    ASSERT_EQ(db.exec("INSERT INTO b VALUES (?, ?)", {7, tricky}), 0) << db.lastErrorText();
    EXPECT_EQ(db.scalar("SELECT v FROM b WHERE k = ?", {7}).toString(), tricky);
    TableData data;
    db.query(&data, "SELECT k FROM b WHERE v = ?", {tricky});
    ASSERT_EQ(data.rows(), 1);
    EXPECT_EQ(data.intValue(0, 0), 7);
    // The same TableData is used again: the new result replaces the old row, and finding nothing
    // gives -1.
    db.query(&data, "SELECT k FROM b WHERE v = ?", {QStringLiteral("none")});
    EXPECT_EQ(data.rows(), -1);
    EXPECT_NE(db.exec("INSERT INTO nowhere VALUES (?)", {1}), 0);
}

} // namespace
