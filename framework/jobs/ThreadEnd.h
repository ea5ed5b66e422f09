#pragma once

#include <mutex>

namespace zor {

// Orders what a thread's run() did before what follows a wait() for it, in a way that race
// detectors see too: QThread::wait() may return on the toolkit's own lock alone (when the
// thread has finished already), and such tools do not see that lock.
class ThreadEnd {
public:
    // Made first in run(): its end marks the end of run()'s work.
    class AtReturn {
    public:
        explicit AtReturn(ThreadEnd& end) : end_(end) {}
        ~AtReturn() { std::lock_guard<std::mutex> lock(end_.mutex_); }
        AtReturn(const AtReturn&) = delete;
        AtReturn& operator=(const AtReturn&) = delete;

    private:
        ThreadEnd& end_;
    };

    // After a wait() for the thread that returned true.
    void joined() { std::lock_guard<std::mutex> lock(mutex_); }

private:
    std::mutex mutex_;
};

} // namespace zor
