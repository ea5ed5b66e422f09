#include "panels/traveltime/TravelTimeReader.h"

#include "framework/db/RowCursor.h"
#include "framework/db/SqliteDb.h"
#include "studydb/schema/SorelDB.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

QVector<double> readColumn(zor::SqliteDb* db, const std::string& sql)
{
    QVector<double> tt;
    if (!db || sql.empty())
        return tt;
    zor::RowCursor rows(db, sql);
    while (rows.next())
        tt.append(rows.doubleValue(2));
    return tt;
}

// Wakes a waiting read when the connection becomes free.
class FreeConnection : public zor::SqliteDb::IdleListener {
public:
    void connectionIdle(bool) override
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        freed_ = true;
        freedCondition_.notify_all();
    }

    // Takes the connection once it is free and no thread waits for it; false when canceled
    // first. The wait also wakes every 50 ms: a release between the failed try and the wish for
    // an idle connection tells no one.
    bool hold(zor::SqliteDb* db, std::unique_lock<zor::ConnectionMutex>& hold,
              const std::atomic<bool>& canceled)
    {
        while (!canceled.load()) {
            if (db->mutex().hasWaiters()) {
                std::this_thread::yield();
                continue;
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                freed_ = false;
            }
            if (db->holdIfFree(hold))
                return true;
            db->wantIdle();
            if (db->holdIfFree(hold))
                return true;
            std::unique_lock<std::mutex> lock(mutex_);
            freedCondition_.wait_for(lock, std::chrono::milliseconds(50),
                                     [this] { return freed_; });
        }
        return false;
    }

    // After a part that held another thread up: leaves the connection to the others until none
    // of them has waited for it for a while, so that a thread running many short statements
    // (the GUI thread after a run) is not held up before each of them. The while doubles as long
    // as each part holds someone up.
    void stepAside(zor::SqliteDb* db, const std::atomic<bool>& canceled)
    {
        constexpr std::chrono::milliseconds longest(160);
        unsigned waits = db->mutex().waitCount();
        while (!canceled.load()) {
            std::this_thread::sleep_for(aside_);
            const unsigned now = db->mutex().waitCount();
            if (now == waits && !db->mutex().hasWaiters())
                break;
            waits = now;
        }
        aside_ = std::min(aside_ * 2, longest);
    }
    // After a part that held no one up.
    void resetAside() { aside_ = shortest; }

private:
    static constexpr std::chrono::milliseconds shortest{20};

    std::mutex mutex_;
    std::condition_variable freedCondition_;
    bool freed_ = false;
    std::chrono::milliseconds aside_ = shortest;
};

// What a read's thread hands over at its end. Guarded by a lock of its own: the thread's end
// alone orders nothing that a race detector can see.
class ReadResult {
public:
    void set(QVector<QVector<double>> travelTimes)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        travelTimes_ = std::move(travelTimes);
    }
    std::optional<QVector<QVector<double>>> take()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(travelTimes_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<QVector<QVector<double>>> travelTimes_;
};

} // namespace

TravelTimeReader::TravelTimeReader(QObject* parent) : QObject(parent)
{
}

TravelTimeReader::~TravelTimeReader()
{
    drop();
    for (QThread* thread : threads_) {
        thread->wait();
        delete thread;
    }
}

QVector<double> TravelTimeReader::readNow(const std::string& sql)
{
    return readColumn(SorelDB::instance()->sqliteDb(), sql);
}

void TravelTimeReader::read(const std::vector<std::vector<std::string>>& statements)
{
    drop();
    const int generation = generation_;
    auto canceled = std::make_shared<std::atomic<bool>>(false);
    canceled_ = canceled;
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    auto read = std::make_shared<ReadResult>();
    QThread* thread = QThread::create([db, statements, canceled, read] {
        auto freeConnection = std::make_shared<FreeConnection>();
        if (db)
            db->addIdleListener(freeConnection);
        QVector<QVector<double>> travelTimes;
        for (const std::vector<std::string>& parts : statements) {
            QVector<double> tt;
            for (const std::string& sql : parts) {
                std::unique_lock<zor::ConnectionMutex> hold;
                if (db && !freeConnection->hold(db, hold, *canceled))
                    return;
                const unsigned waits = db ? db->mutex().waitCount() : 0;
                tt += readColumn(db, sql);
                const bool heldUp = db && db->mutex().waitCount() != waits;
                if (hold.owns_lock())
                    hold.unlock();
                if (heldUp)
                    freeConnection->stepAside(db, *canceled);
                else
                    freeConnection->resetAside();
            }
            travelTimes.append(tt);
        }
        read->set(std::move(travelTimes));
    });
    connect(thread, &QThread::finished, this, [this, thread, read, generation] {
        reap(thread);
        if (std::optional<QVector<QVector<double>>> travelTimes = read->take())
            deliver(generation, *travelTimes);
    });
    threads_.push_back(thread);
    thread->start();
}

void TravelTimeReader::drop()
{
    ++generation_;
    if (canceled_)
        canceled_->store(true);
    canceled_.reset();
}

void TravelTimeReader::deliver(int generation, const QVector<QVector<double>>& travelTimes)
{
    if (generation != generation_)
        return;
    canceled_.reset();
    emit travelTimesRead(travelTimes);
}

void TravelTimeReader::reap(QThread* thread)
{
    thread->wait();
    threads_.remove(thread);
    delete thread;
}
