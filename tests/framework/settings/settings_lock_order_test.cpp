// The settings' lock and the study connection's lock are never waited for in opposite orders.
// The one test that holds the connection itself, since the order of the two locks is what it
// checks: it does so as the program's own readers do, with a row scan.
#include "framework/db/RowCursor.h"
#include "framework/db/SqliteDb.h"
#include "framework/settings/SettingModel.h"
#include "framework/settings/SettingsController.h"
#include "tests/framework/settings/memory_store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace {

enum Id { Precision = 42, Width = 27 };

// Waits for the threads' ends; a deadlock ends the whole test program, since its threads can
// neither be joined nor left behind.
class Finish {
public:
    void done()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++finished_;
        changed_.notify_all();
    }
    void waitFor(int threads)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::seconds(60),
                               [&] { return finished_ == threads; })) {
            std::fprintf(stderr, "Deadlock: the settings and the connection wait for each "
                                 "other.\n");
            std::abort();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int finished_ = 0;
};

TEST(SettingsLockOrder, AWorkerWritesSettingsWhileAnotherThreadReadsThemInsideARowScan)
{
    QTemporaryDir dir;
    zor::SqliteDb db(QStringLiteral("settings_lock_order"));
    ASSERT_EQ(db.open(dir.filePath(QStringLiteral("s.db")).toStdString()), 0);
    zor::SettingModel model(&db);
    ASSERT_EQ(db.createTable(&model), 0);
    ASSERT_EQ(db.exec("CREATE TABLE numbers (n INTEGER)"), 0);
    ASSERT_EQ(db.exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                      "i < 500) INSERT INTO numbers SELECT i FROM c"),
              0);
    zor::SettingsController store(&db, &model);
    zor_test::TestSettings settings;
    settings.addProxy(&store);
    settings.registerSetting(Precision, QStringLiteral("precision_est"), 4);
    settings.registerSetting(Width, QStringLiteral("graph_output_width"), 600);

    constexpr int Rounds = 200;
    std::atomic<int> rounds{0};
    std::atomic<bool> scanning{false};
    std::atomic<bool> written{false};
    Finish finish;
    std::thread worker([&] {
        while (!scanning.load())
            std::this_thread::yield();
        for (int i = 1; i <= Rounds; ++i) {
            settings.setValue(Precision, i);
            if (settings.value(Precision).toInt() != i || settings.value(Width).toInt() != 600)
                break;
            rounds = i;
        }
        written = true;
        finish.done();
    });
    int sum = 0;
    int readsInScan = 0;
    std::thread reader([&] {
        {
            zor::RowCursor rows(&db, "SELECT n FROM numbers");
            scanning = true;
            while (rows.next()) {
                sum += rows.intValue(0);
                readsInScan += settings.value(Width).toInt() == 600 ? 1 : 0;
            }
            // The scan holds the connection until the worker is half way (or has stopped on a
            // wrong value, which the rounds tell below).
            while (rounds.load() < Rounds / 2 && !written.load())
                readsInScan += settings.value(Precision).isValid() ? 1 : 0;
        }
        finish.done();
    });
    finish.waitFor(2);
    worker.join();
    reader.join();

    EXPECT_EQ(rounds.load(), Rounds);
    EXPECT_EQ(sum, 500 * 501 / 2);
    EXPECT_GE(readsInScan, 500);
    // The writes put off during the scan reached the table after it, in order.
    EXPECT_EQ(db.scalar("SELECT value FROM settings WHERE key = 'precision_est'").toInt(), Rounds);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM settings").toInt(), 1);
}

} // namespace
