// The kept connection handle serves a worker thread: a load inserts its rows there in one
// transaction while the GUI thread owns the connection.
#include "framework/db/DbManager.h"
#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "tests/framework/db/test_models.h"
#include "tests/support/WaitUntil.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

QStringList messages;

void collect(QtMsgType, const QMessageLogContext&, const QString& text)
{
    messages << text;
}

class ItemsManager : public zor::DbManager {
public:
    void createModels() override { addModel(0, zor_test::makeItemsModel()); }
};

TEST(WorkerThread, PreparedInsertsInATransactionOffTheGuiThread)
{
    QTemporaryDir dir;
    ItemsManager manager;
    ASSERT_EQ(manager.open(dir.filePath(QStringLiteral("study.db")).toStdString()), 0);
    zor::SqliteDb* db = manager.sqliteDb();
    zor::DbModel* items = manager.model(0);

    // Atomic: QThread::wait() orders the worker's writes by Qt's own lock, which race
    // detectors do not see.
    std::atomic<int> committed{-1};
    std::atomic<int> readBack{0};
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        zor::SqliteTransaction transaction(db);
        if (transaction.begun() != 0)
            return;
        zor::SqliteQuery insert;
        if (db->prepareInsert(items, &insert) != 0)
            return;
        for (int i = 0; i < 500; ++i) {
            zor::SqliteBinder binder(&insert);
            binder.bindString(1, QStringLiteral("fish %1").arg(i));
            binder.bindDouble(2, i * 0.5);
            if (insert.step() != zor::SQL_DONE)
                return;
            insert.reset();
        }
        committed = transaction.commit();
        zor::TableData data;
        db->query(&data, items->selectAllSql());
        readBack = data.rows();
    }));
    worker->start();
    const bool finished = worker->wait(60000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(finished);

    EXPECT_EQ(committed.load(), 0) << db->lastErrorText();
    EXPECT_EQ(readBack.load(), 500);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM items").toInt(), 500);
    EXPECT_EQ(db->scalar("SELECT SUM(amount) FROM items").toDouble(), 0.5 * 499 * 500 / 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// A table or query model makes a toolkit query of its own at construction and at clear(),
// attached to the toolkit's default connection when there is one, on whatever thread makes
// the model and outside the connection's lock. The program's connection is therefore not the
// default one: such queries attach to no driver, and a worker's queries are never raced.
TEST(WorkerThread, DefaultMadeToolkitQueriesStayOffTheProgramsConnection)
{
    QTemporaryDir dir;
    zor::SqliteDb db;
    ASSERT_EQ(0, db.open(dir.filePath(QStringLiteral("study.db")).toStdString()));
    EXPECT_EQ(&db, zor::SqliteDb::defaultDb());
    EXPECT_FALSE(QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
    const QSqlQuery stray;
    EXPECT_NE(db.handle().driver(), stray.driver());
    zor::TableData data(&db, "SELECT 1");
    EXPECT_EQ(1, data.rows());
}

TEST(ConnectionMutex, TellsOfAThreadWaitingForIt)
{
    zor::SqliteDb db(QStringLiteral("waiters_probe"));
    zor::ConnectionMutex& mutex = db.mutex();
    EXPECT_FALSE(mutex.hasWaiters());
    std::unique_lock<zor::ConnectionMutex> hold(mutex);
    {
        // The holder taking it again does not wait.
        const std::lock_guard<zor::ConnectionMutex> again(mutex);
        EXPECT_FALSE(mutex.hasWaiters());
    }
    EXPECT_EQ(0u, mutex.waitCount());
    std::thread waiter([&mutex] { const std::lock_guard<zor::ConnectionMutex> wait(mutex); });
    const bool toldOfTheWaiter = sorel_test::waitUntil([&mutex] { return mutex.hasWaiters(); });
    hold.unlock();
    waiter.join();
    ASSERT_TRUE(toldOfTheWaiter) << "a thread waiting for the connection was not told of";
    EXPECT_FALSE(mutex.hasWaiters());
    // The wait stays counted after it ended; a lock taken free is not a wait.
    EXPECT_EQ(1u, mutex.waitCount());
    {
        const std::lock_guard<zor::ConnectionMutex> free(mutex);
    }
    EXPECT_EQ(1u, mutex.waitCount());
}
