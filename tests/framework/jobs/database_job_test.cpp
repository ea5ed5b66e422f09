// A load on the runner's worker thread writes its rows through prepared inserts in one
// transaction on the connection the GUI thread opened.
#include "framework/db/DbManager.h"
#include "framework/db/DbModel.h"
#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Fills a three-column table from a job on a worker thread and checks what the database holds
// afterwards. The model describes the table, the manager registers that model and opens a file in
// a temporary directory, and the loader prepares one insert and steps it once per row inside a
// transaction. The test thread reads the table after wait() has returned, so it does not query
// while the load is running.
const char* const kNames[] = {"id", "name", "length"};
const char* const kTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT NOT NULL", "DOUBLE"};

class FishModel : public zor::DbModel {
public:
    // The count 3 has to match the length of both arrays, which are parallel: entry i of kTypes
    // belongs to entry i of kNames.
    FishModel() : DbModel("fish", 3) { setColumns(3, kNames, kTypes); }
};

class FishDb : public zor::DbManager {
public:
    void createModels() override { addModel(0, new FishModel); }
};

// Writes count rows, or rolls back and cancels at row failAt.
class FishLoader : public zor::ThreadRunnable {
public:
    // The default failAt of -1 matches no row index, so such a load binds a name in every row.
    FishLoader(zor::ThreadRunner* runner, FishDb* db, int count, int failAt = -1)
        : ThreadRunnable(runner), db_(db), count_(count), failAt_(failAt)
    {
    }

    void run() override
    {
        zor::SqliteDb* sqlite = db_->sqliteDb();
        // Declared before the insert, so on an early return the query is destroyed first and the
        // transaction after it.
        zor::SqliteTransaction transaction(sqlite);
        if (transaction.begun() != 0)
            return fail(sqlite);
        zor::SqliteQuery insert;
        if (sqlite->prepareInsert(db_->model(0), &insert) != 0)
            return fail(sqlite);
        setProgressTotal(count_);
        for (int i = 0; i < count_; ++i) {
            zor::SqliteBinder binder(&insert);
            // Bind indexes are the zero-based column positions: 1 is name, 2 is length. Column 0,
            // the id, stays unbound so that SQLite assigns it. A null name breaks NOT NULL, which
            // makes step() return something other than SQL_DONE.
            if (i == failAt_)
                insert.bindNull(1);
            else
                binder.bindString(1, QStringLiteral("fish %1").arg(i));
            binder.bindDouble(2, 100.0 + i);
            if (insert.step() != zor::SQL_DONE)
                return fail(sqlite);
            // The statement is reset so that the next pass can bind and step it again.
            insert.reset();
            setProgress(i + 1);
        }
        if (transaction.commit() != 0)
            return fail(sqlite);
    }

private:
    void fail(zor::SqliteDb* sqlite)
    {
        // The transaction rolls back as run() returns, after the text is read.
        error(QString::fromStdString(sqlite->lastErrorText()));
        // Reporting an error does not cancel by itself; this flag is what makes the run end with
        // runCanceled.
        setCanceled(true);
    }

    FishDb* db_;
    int count_;
    int failAt_;
};

class DatabaseJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(db.open(dir.filePath(QStringLiteral("study.db")).toStdString()), 0);
    }

    int rows() { return db.sqliteDb()->scalar("SELECT COUNT(*) FROM fish").toInt(); }

    // Declared before db, so the database object is destroyed before the directory is removed.
    QTemporaryDir dir;
    FishDb db;
};

TEST_F(DatabaseJob, LoadCommitsOnTheWorkerThread)
{
    zor::ThreadRunner runner;
    FishLoader loader(&runner, &db, 1000);
    runner.setRunnable(&loader);
    QSignalSpy complete(&runner, &zor::ThreadRunner::runComplete);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    runner.start();
    ASSERT_TRUE(runner.wait(60000));
    EXPECT_EQ(errors.count(), 0) << loader.errorText();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(rows(), 1000);
    // The last row has i = 999, so its length is 100.0 + 999 = 1099.
    EXPECT_EQ(db.sqliteDb()->scalar("SELECT MAX(length) FROM fish").toDouble(), 1099.0);
}

TEST_F(DatabaseJob, FailedLoadRollsBackAndEndsCanceled)
{
    zor::ThreadRunner runner;
    FishLoader loader(&runner, &db, 50, 30);
    runner.setRunnable(&loader);
    QSignalSpy canceled(&runner, &zor::ThreadRunner::runCanceled);
    runner.start();
    ASSERT_TRUE(runner.wait(60000));
    EXPECT_EQ(canceled.count(), 1);
    EXPECT_FALSE(loader.errorText().empty());
    // Rows 0 to 29 were inserted before row 30 failed; a count of 0 shows that they were rolled
    // back too.
    EXPECT_EQ(rows(), 0);
}

} // namespace
