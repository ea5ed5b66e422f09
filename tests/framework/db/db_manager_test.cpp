// The manager on a real SQLite file: registry, table creation, reset and lookups.
#include "framework/db/DbManager.h"
#include "framework/db/SqliteDb.h"
#include "tests/framework/db/test_models.h"
#include "tests/support/InstantLockWait.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using zor_test::ColumnsModel;

namespace {

// Registers its models the way the study database does: built after open() has
// registered the connection, without naming it.
class TestManager : public zor::DbManager {
public:
    // Ids map to tables here: 0 alpha, 1 settings, 3 gamma. The tests use these numbers directly,
    // and the CREATE statements further down repeat the columns, so a change here has to be made
    // there too. A second call registers new models under the same ids, which
    // ReplacedModelStaysUsable relies on.
    void createModels() override
    {
        // The trailing {1} asks for an index on column 1, name; OpenCreatesModelsTablesAndIndexes
        // finds it as idx_alpha_name.
        addModel(0, new ColumnsModel("alpha", {"id", "name"},
                                     {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT"}, nullptr, {1}));
        addModel(
            1, new ColumnsModel("settings", {"id", "key", "position", "value"},
                                {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT", "INTEGER", "TEXT"}));
        // Id 2 is left out on purpose of the lookups: model(2) is null, and columnMap and
        // clearTable are tried with it as an id that has no model.
        addModel(3, new ColumnsModel("gamma", {"id", "label"}, {"INTEGER", "TEXT"}));
        ++createCalls;
    }

    // The cast is unchecked, so it holds only for ids registered with a ColumnsModel. Tests need
    // the concrete type to read its resets counter.
    ColumnsModel* testModel(int id) const { return static_cast<ColumnsModel*>(model(id)); }

    // Tells whether open() got as far as building models: 1 after a successful open, 0 after one
    // refused because the file was locked.
    int createCalls = 0;
};

// Gives each test its own database file in a fresh directory. The directory is declared before the
// manager, so it is destroyed after it and the file is not removed under a live manager.
class DbManagerTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests can use db without checking
    // it for null.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(manager.open(path()), 0);
        db = manager.sqliteDb();
        ASSERT_NE(db, nullptr);
    }

    std::string path() const { return dir.filePath(QStringLiteral("study.db")).toStdString(); }
    // The table name is pasted into the SQL as it is, so callers pass plain literal names.
    int count(const std::string& table)
    {
        return db->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }
    // ASSERT_EQ returns only from this helper: a failing statement marks the test as failed, but
    // the test's next lines still run.
    void exec(const std::string& sql) { ASSERT_EQ(db->exec(sql), 0) << db->lastErrorText(); }

    QTemporaryDir dir;
    TestManager manager;
    // Borrowed from the manager, which keeps the connection; valid only while the manager lives.
    zor::SqliteDb* db = nullptr;
};

// Before open() there is neither a connection nor a model, since createModels() has not run. Calls
// that report a status give -1, and lookups come back empty.
TEST(DbManagerBeforeOpen, NeedsTheConnection)
{
    TestManager manager;
    EXPECT_EQ(manager.sqliteDb(), nullptr);
    EXPECT_EQ(manager.createTables(), -1);
    EXPECT_EQ(manager.resetTables({}), -1);
    EXPECT_TRUE(manager.columnMap(0, 0, 1).isEmpty());
    // Nothing is returned to compare; the check is that the call comes back at all.
    manager.clearTable(0);
}

TEST_F(DbManagerTest, OpenCreatesModelsTablesAndIndexes)
{
    EXPECT_EQ(manager.createCalls, 1);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path())));
    for (int id : {0, 1, 3})
        EXPECT_TRUE(db->tableExists(manager.model(id))) << id;
    EXPECT_EQ(manager.model(2), nullptr);
    EXPECT_EQ(manager.model(0)->database().databaseName(), QString::fromStdString(path()))
        << "models are built on the manager's connection";
    // sqlite_master holds one row for each table and index, so a count of 1 shows the index was
    // made, and made once.
    EXPECT_EQ(
        db->scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_alpha_name'").toInt(), 1);
    // Every table exists: nothing runs (a second CREATE INDEX would fail).
    EXPECT_EQ(manager.createTables(), 0);
}

// The argument names the models whose tables keep their rows; the tables of the others are dropped
// and created again. The resets counters show which models took part.
TEST_F(DbManagerTest, ResetTablesKeepsOnlyTheKeepList)
{
    exec("INSERT INTO alpha (name) VALUES ('a')");
    exec("INSERT INTO settings (key, position, value) VALUES ('k', 0, 'v')");
    exec("INSERT INTO gamma VALUES (1, 'g')");

    // With every model on the keep list nothing is touched: one row in each of three tables still
    // adds up to 3.
    const std::vector<zor::DbModel*> all{manager.model(0), manager.model(1), manager.model(3)};
    EXPECT_EQ(manager.resetTables(all), 0);
    EXPECT_EQ(count("alpha") + count("settings") + count("gamma"), 3);
    EXPECT_EQ(manager.testModel(0)->resets, 0);

    // Only settings is kept, so alpha and gamma come back empty and their counters go from 0 to 1.
    EXPECT_EQ(manager.resetTables({manager.model(1)}), 0);
    EXPECT_EQ(count("alpha"), 0);
    EXPECT_EQ(count("gamma"), 0);
    EXPECT_EQ(count("settings"), 1);
    EXPECT_EQ(manager.testModel(0)->resets, 1);
    EXPECT_EQ(manager.testModel(1)->resets, 0);
    EXPECT_EQ(manager.testModel(3)->resets, 1);

    // A dropped table is created again even when it went missing.
    exec("DROP TABLE gamma");
    EXPECT_EQ(manager.resetTables({}), 0);
    EXPECT_TRUE(db->tableExists(manager.model(3)));
}

// The failure arrives as an exception, not as a return code. The table made just before it stays,
// and models registered after the failing one get no table.
TEST_F(DbManagerTest, FirstFailureEndsCreateTables)
{
    // The model has columns 0 and 1 only, so asking for an index on column 5 throws once the table
    // itself exists.
    auto* broken = new ColumnsModel("broken", {"id", "x"}, {"INTEGER", "TEXT"}, nullptr, {5});
    manager.addModel(7, broken);
    auto* later = new ColumnsModel("later", {"id"}, {"INTEGER"});
    manager.addModel(8, later);
    EXPECT_THROW(manager.createTables(), std::out_of_range);
    EXPECT_TRUE(db->tableExists(broken));
    EXPECT_FALSE(db->tableExists(later));
}

TEST_F(DbManagerTest, ClearTableAndColumnMap)
{
    exec("INSERT INTO alpha (name) VALUES ('zulu'), ('alpha'), ('mike')");
    // The arguments are model id, key column and value column. AUTOINCREMENT numbers the rows 1 to
    // 3 in insertion order, so the map pairs 1 with zulu, 2 with alpha and 3 with mike.
    const QMap<int, QString> map = manager.columnMap(0, 0, 1);
    EXPECT_EQ(map, (QMap<int, QString>{{1, QStringLiteral("zulu")},
                                       {2, QStringLiteral("alpha")},
                                       {3, QStringLiteral("mike")}}));
    EXPECT_TRUE(manager.columnMap(2, 0, 1).isEmpty());

    // Clearing an id without a model must do nothing; the next call then empties alpha's three
    // rows.
    manager.clearTable(2);
    manager.clearTable(0);
    EXPECT_EQ(count("alpha"), 0);
}

TEST_F(DbManagerTest, ReplacedModelStaysUsable)
{
    // A view may still show the model it was given: replacing it must not free it.
    QPointer<zor::DbModel> first = manager.model(3);
    ASSERT_FALSE(first.isNull());
    // Registers a second set of models under the same ids. QPointer turns null when its object is
    // deleted, so the checks below would notice if the replaced model had been freed.
    manager.createModels();
    EXPECT_NE(manager.model(3), first.data());
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->tableName(), "gamma");
    EXPECT_NE(first->selectAllSql().find("gamma"), std::string::npos);
}

TEST_F(DbManagerTest, ExistsProbesWithoutDisturbingTheConnection)
{
    // Opening a missing path with SQLite normally creates the file; the probe must answer no
    // without leaving one behind.
    const std::string missing = dir.filePath(QStringLiteral("other.db")).toStdString();
    EXPECT_FALSE(zor::DbManager::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing)));
    EXPECT_TRUE(zor::DbManager::exists(path()));
    // This write goes through the manager's own connection, to the same path exists() has just
    // probed.
    exec("INSERT INTO alpha (name) VALUES ('still open')");
    EXPECT_EQ(count("alpha"), 1);
}

// A file that cannot be the manager's database is refused and left as it was; SQLite's own
// tables, or other tables beside every one of the models', do not make a file another program's.
// Its tables are the models' only when they are all there, each with the model's columns.
TEST(DbManagerOpen, RefusesADamagedFileOrAnotherProgramsAndWritesNothingToIt)
{
    using Refusal = zor::DbManager::Refusal;
    // These three statements have to match the names, types and order of the columns in
    // TestManager::createModels(), or the accepted cases below turn into OtherColumns.
    const std::string alpha =
        "CREATE TABLE alpha (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)";
    const std::string settings =
        "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, position "
        "INTEGER, value TEXT)";
    const std::string gamma = "CREATE TABLE gamma (id INTEGER, label TEXT)";
    const struct {
        const char* name;
        QByteArray bytes; // the file's bytes, when no statements make it
        std::vector<std::string> statements;
        Refusal refusal;
        // For Incomplete these are the models' tables the file lacks, for OtherColumns those whose
        // columns differ; otherwise the list is empty.
        std::vector<std::string> refusedTables;
    } cases[] = {
        {"not a database", QByteArray(8192, 'x'), {}, Refusal::Damaged, {}},
        {"another program's tables",
         {},
         {"CREATE TABLE invoices (id INTEGER)"},
         Refusal::Foreign,
         {}},
        {"only what AUTOINCREMENT leaves behind",
         {},
         {"CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT)", "INSERT INTO t DEFAULT VALUES",
          "DROP TABLE t"},
         Refusal::None,
         {}},
        {"the models' tables among others",
         {},
         {"CREATE TABLE invoices (id INTEGER)", alpha, settings, gamma},
         Refusal::None,
         {}},
        {"one of the models' tables among others",
         {},
         {"CREATE TABLE invoices (id INTEGER)", gamma},
         Refusal::Incomplete,
         {"alpha", "settings"}},
        {"a model's table of other columns",
         {},
         {alpha, settings, "CREATE TABLE gamma (id INTEGER, code TEXT)"},
         Refusal::OtherColumns,
         {"gamma"}},
        {"a model's table with a column of another type",
         {},
         {alpha,
          "CREATE TABLE settings (id INTEGER PRIMARY KEY, key TEXT, position INTEGER, value "
          "BLOB)",
          gamma},
         Refusal::OtherColumns,
         {"settings"}},
        {"a model's table with a column more",
         {},
         {alpha, settings, gamma, "ALTER TABLE alpha ADD COLUMN extra TEXT"},
         Refusal::OtherColumns,
         {"alpha"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("study.db"));
        // Either raw bytes or SQL makes the file: no statements means the bytes are written as
        // they are.
        if (c.statements.empty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        } else {
            zor::SqliteDb other(QStringLiteral("other_program"));
            ASSERT_EQ(0, other.open(path.toStdString()));
            for (const std::string& statement : c.statements)
                ASSERT_EQ(0, other.exec(statement)) << statement;
            // Closed before the snapshot and before the manager opens the file, so no other
            // connection holds it.
            ASSERT_EQ(0, other.close());
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        TestManager manager;
        const int opened = manager.open(path.toStdString());

        EXPECT_EQ(c.refusal, manager.refusal());
        EXPECT_EQ(c.refusedTables, manager.refusedTables());
        // An accepted file is not compared byte for byte, because opening it may create tables:
        // the AUTOINCREMENT case starts without alpha and has it afterwards.
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(0, opened);
            EXPECT_TRUE(manager.sqliteDb()->tableExists(manager.model(0)));
            continue;
        }
        EXPECT_NE(0, opened);
        // The connection remains available after a refused open, and still carries SQLite's
        // message.
        if (c.refusal == Refusal::Damaged) {
            EXPECT_EQ("file is not a database", manager.sqliteDb()->lastErrorText());
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing inside EXPECT_TRUE keeps a failure from printing both files' contents.
        EXPECT_TRUE(file.readAll() == before);
    }
}

// A manager whose upgrade adds gamma's label: a file of the older layout (marked here by an
// invoices table) may lack tables, and gamma its label, and still serves; one of the current
// layout may not.
class UpgradingManager : public TestManager {
protected:
    // The map is keyed by table name, so a single lookup tells the layouts apart.
    bool isOlderLayout() override { return sqliteDb()->tableColumns().count("invoices") > 0; }
    bool upgradeAdds(const zor::DbModel* model, int column) const override
    {
        // The parameter hides the method of the same name, hence this->. Column 1 of gamma is
        // label.
        return model == this->model(3) && column == 1;
    }
};

// The same gap is judged by layout. With invoices present, a missing alpha and a missing label are
// accepted. A gamma holding code instead of label is still refused, as the upgrade does not
// account for code. Without invoices, the missing label alone is enough for OtherColumns.
TEST(DbManagerOpen, AFileOfTheOlderLayoutMayLackWhatTheUpgradeAdds)
{
    using Refusal = zor::DbManager::Refusal;
    const struct {
        const char* name;
        std::vector<std::string> statements;
        Refusal refusal;
    } cases[] = {
        {"older, without alpha and gamma's label",
         {"CREATE TABLE invoices (id INTEGER)",
          "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, position "
          "INTEGER, value TEXT)",
          "CREATE TABLE gamma (id INTEGER)"},
         Refusal::None},
        {"older, with a gamma of other columns",
         {"CREATE TABLE invoices (id INTEGER)", "CREATE TABLE gamma (id INTEGER, code TEXT)"},
         Refusal::OtherColumns},
        {"current, without gamma's label",
         {"CREATE TABLE alpha (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT)",
          "CREATE TABLE settings (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, position "
          "INTEGER, value TEXT)",
          "CREATE TABLE gamma (id INTEGER)"},
         Refusal::OtherColumns},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string path = dir.filePath(QStringLiteral("study.db")).toStdString();
        {
            zor::SqliteDb other(QStringLiteral("other_program"));
            ASSERT_EQ(0, other.open(path));
            for (const std::string& statement : c.statements)
                ASSERT_EQ(0, other.exec(statement)) << statement;
            ASSERT_EQ(0, other.close());
        }

        UpgradingManager manager;
        manager.open(path);

        EXPECT_EQ(c.refusal, manager.refusal());
        // The accepted file had no alpha, so finding it now shows that open() created it.
        if (c.refusal == Refusal::None) {
            EXPECT_TRUE(manager.sqliteDb()->tableExists(manager.model(0)));
        }
    }
}

// Another program in the middle of its commit holds the file's exclusive lock: the check cannot
// read it, which says nothing of the file, so it is not taken for damaged.
TEST(DbManagerOpen, AFileAnotherConnectionHoldsLockedIsInUseNotDamaged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("study.db")).toStdString();
    {
        // The scope ends this manager before the second connection takes its lock on the file.
        TestManager writer;
        ASSERT_EQ(0, writer.open(path));
        ASSERT_EQ(0, writer.sqliteDb()->exec("INSERT INTO alpha (name) VALUES ('kept')"));
    }
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    zor::SqliteDb other(QStringLiteral("other_program"));
    ASSERT_EQ(0, other.open(path));
    // Takes the lock at once, without waiting for a first write, and keeps it until the ROLLBACK
    // below.
    ASSERT_EQ(0, other.exec("BEGIN EXCLUSIVE"));

    TestManager manager;
    // Starts at 0, the success value, so the check below passes only if open() really returned a
    // failure.
    int opened = 0;
    {
        // The inner scope limits this object to the one open that meets the lock; the later open
        // runs without it.
        sorel_test::InstantLockWait instant;
        opened = manager.open(path);
    }

    EXPECT_NE(0, opened);
    EXPECT_EQ(zor::DbManager::Refusal::InUse, manager.refusal());
    EXPECT_TRUE(manager.sqliteDb()->lockedOut());
    EXPECT_EQ("database is locked", manager.sqliteDb()->lastErrorText());
    // The refusal comes before any model is built, so the retry starts from an empty registry.
    EXPECT_EQ(0, manager.createCalls);
    ASSERT_EQ(0, other.exec("ROLLBACK"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);

    // Once the other program lets go, the same manager opens the study.
    EXPECT_EQ(0, manager.open(path));
    // The earlier InUse must not linger, and the row written at the start is still there.
    EXPECT_EQ(zor::DbManager::Refusal::None, manager.refusal());
    EXPECT_EQ(1, manager.sqliteDb()->scalar("SELECT COUNT(*) FROM alpha").toInt());
}

// Function-local statics are destroyed while a process exits, so this needs a program of its own:
// a crash at that point shows up in its exit status, not in this test run.
TEST(DbManagerAtExit, AFunctionLocalStaticManagerClosesCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("static.db"));
    QProcess program;
    program.start(QStringLiteral(STATIC_MANAGER_PROGRAM), {path});
    // False when the program cannot be started as well as when it runs longer than 60 seconds.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // Read after the program has ended, so the row must have reached the file by itself.
    zor::SqliteDb db(QStringLiteral("static_manager_check"));
    ASSERT_EQ(db.open(path.toStdString()), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM items WHERE name = 'kept'").toInt(), 1);
}

} // namespace
