// The kept connection handle serves a worker thread: a load inserts its rows there in one
// transaction while the GUI thread owns the connection.
#include "framework/db/DbManager.h"
#include "framework/db/SqliteBinder.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"
#include "tests/framework/db/test_models.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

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

    int committed = -1;
    int readBack = 0;
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    std::unique_ptr<QThread> worker(QThread::create([&] {
        if (db->transaction() != 0)
            return;
        zor::SqliteQuery insert;
        if (db->prepareInsert(items, &insert) != 0)
            return;
        for (int i = 0; i < 500; ++i) {
            zor::SqliteBinder binder(&insert);
            binder.bindString(1, QStringLiteral("fish %1").arg(i));
            binder.bindDouble(2, i * 0.5);
            if (insert.step() != zor::SQL_DONE) {
                db->rollback();
                return;
            }
            insert.reset();
        }
        committed = db->commit();
        zor::TableData data;
        db->query(&data, items->selectAllSql());
        readBack = data.rows();
    }));
    worker->start();
    const bool finished = worker->wait(60000);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(finished);

    EXPECT_EQ(committed, 0) << db->lastErrorText();
    EXPECT_EQ(readBack, 500);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM items").toInt(), 500);
    EXPECT_EQ(db->scalar("SELECT SUM(amount) FROM items").toDouble(), 0.5 * 499 * 500 / 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
