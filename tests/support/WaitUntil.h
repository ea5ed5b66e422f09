#pragma once

// A wait on another thread's doing without an event loop: asks the condition again every tenth
// of a millisecond (leaving the cores to the threads it waits for) until it holds, or until the
// fail-safe time has passed, so that a lost signal fails the test with its own line instead of
// hanging the binary. The fail-safe is never the event a test waits for: on a machine however
// loaded, the condition holds long before it.

#include <chrono>
#include <thread>

namespace sorel_test {

// Whether the condition held within the fail-safe time.
template <typename Condition>
bool waitUntil(Condition condition,
               std::chrono::steady_clock::duration failsafe = std::chrono::seconds(60))
{
    const auto giveUp = std::chrono::steady_clock::now() + failsafe;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

} // namespace sorel_test
