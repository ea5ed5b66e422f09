#pragma once
// What the GUI thread was doing while it did not serve its event loop.
//
// A watchdog thread watches the heartbeat that the gap meter's 10 ms timer writes on the GUI
// thread. While the heartbeat is older than a threshold (the GUI thread is stuck in one piece of
// work or in a wait), it interrupts the GUI thread every few milliseconds with a signal whose
// handler records the thread's call stack; each sample is filed under the heartbeat value, which
// is the start of the gap it fell in. After a step, the samples of its longest gap are turned
// into names (the program is linked with its symbols exported) and sorted into waits (for a
// worker thread, for a lock) and GUI-thread work (a report's text pushed to its widget, a
// database statement, other work), each named by the program's own functions on the stack.
// Each sample also takes the other threads' stacks: for a wait on the study database's
// connection, what the program's other threads were doing tells which of them held it.
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace bench {

// Nanoseconds of the steady clock, shared by the meter and the watchdog.
std::int64_t steadyNanoseconds();

class GuiStackSampler {
public:
    // Must be made on the GUI thread: that is the thread it samples.
    explicit GuiStackSampler(const std::atomic<std::int64_t>& heartbeat);
    ~GuiStackSampler();
    GuiStackSampler(const GuiStackSampler&) = delete;
    GuiStackSampler& operator=(const GuiStackSampler&) = delete;

    // Samples are taken between begin and end of a step only; begin drops the last step's.
    void beginStep();
    void endStep();

    // What the GUI thread did during the gap that started at gapStart: the most frequent kind
    // of sample first, with its share ("wait: ...", "GUI work: ..."); empty when the gap was too
    // short to be sampled. With stackTexts, each sample's named stack is added to it (innermost
    // first, the program's own functions marked with *).
    QString describeGap(std::int64_t gapStart, QStringList* stackTexts = nullptr) const;

    // The heartbeat's age from which the watchdog samples.
    static constexpr std::int64_t thresholdNs = 20'000'000;

private:
    using Stack = std::vector<void*>;
    // The GUI thread's stack and, taken right after it, every other thread's but the watchdog's.
    struct Sample {
        Stack gui;
        std::vector<Stack> others;
    };
    enum class Taken { Yes, Gone, Lost };

    void watch();
    // Gone: the thread has ended; Lost: its handler did not run in time.
    Taken sampleOnce(pid_t thread, Stack* stack);
    // False when the GUI thread's stack could not be taken; othersLost: set once another
    // thread's could not, and from then on only the GUI thread's is taken.
    bool sampleAll(Sample* sample, bool* othersLost);

    const std::atomic<std::int64_t>& heartbeat_;
    std::atomic<bool> active_{false};
    std::atomic<bool> stopping_{false};
    mutable std::mutex samplesLock_;
    std::map<std::int64_t, std::vector<Sample>> samples_;
    std::thread watchdog_;
};

} // namespace bench
