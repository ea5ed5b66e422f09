#pragma once

// A one-way gate between threads: wait() returns once open() has been called. Made of the
// standard library's mutex and condition, which ThreadSanitizer sees (Qt's semaphores
// synchronise through futexes it does not see), so what one thread did before open() is seen
// to happen before what the other does after wait().

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sorel_test {

class Latch {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    // Waits at most the time; whether the gate was opened.
    bool waitFor(std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return opened_.wait_for(lock, time, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace sorel_test
