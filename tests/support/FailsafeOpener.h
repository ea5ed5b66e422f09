#pragma once

// Opens a test's gate from another thread after a while unless the test got there first: a GUI
// thread that waited on the held run would otherwise wait for ever. Whether it had to is the
// test's failure.

#include "tests/support/Latch.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace sorel_test {

class FailsafeOpener {
public:
    explicit FailsafeOpener(std::function<void()> open)
        : thread_([this, open = std::move(open)] {
              if (!done_.waitFor(std::chrono::seconds(20))) {
                  fired_ = true;
                  open();
              }
          })
    {
    }
    ~FailsafeOpener() { stop(); }
    FailsafeOpener(const FailsafeOpener&) = delete;
    FailsafeOpener& operator=(const FailsafeOpener&) = delete;

    // Ends the failsafe; answers whether it had to open the gate.
    bool stop()
    {
        if (thread_.joinable()) {
            done_.open();
            thread_.join();
        }
        return fired_;
    }

private:
    Latch done_;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

} // namespace sorel_test
