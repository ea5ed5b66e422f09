#pragma once

#include <atomic>
#include <mutex>

namespace zor {

class SqliteDb;

// The lock of one connection: recursive, usable with std::lock_guard and std::unique_lock.
// When a thread lets go of it for the last time while work waits for the connection to be
// free (SqliteDb::wantIdle) and no transaction is open, the connection's idle listeners run
// on that thread, right after the release.
class ConnectionMutex {
public:
    explicit ConnectionMutex(SqliteDb& db) : db_(db) {}
    ConnectionMutex(const ConnectionMutex&) = delete;
    ConnectionMutex& operator=(const ConnectionMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

    // How many holds the calling thread has; only meaningful while it holds the lock.
    int depth() const { return depth_; }
    // Whether a thread waits in lock(): a long read done in parts lets it in between them (the
    // lock is not fair, and the thread that lets go would most often take it again first).
    bool hasWaiters() const { return waiters_.load() > 0; }
    // How many times a thread has had to wait in lock(): a read that sees the count grow while
    // it held the lock knows that it held another thread up.
    unsigned waitCount() const { return waits_.load(); }

private:
    SqliteDb& db_;
    std::recursive_mutex mutex_;
    // The owner's holds: changed and read only by the thread that holds the lock.
    int depth_ = 0;
    std::atomic<int> waiters_{0};
    std::atomic<unsigned> waits_{0};
};

} // namespace zor
