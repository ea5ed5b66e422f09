// The runner: jobs in order, completion and cancel signals, progress percentages.
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

using zor::ThreadRunnable;
using zor::ThreadRunner;

namespace {

// Drives a runner through lists of small jobs and checks which jobs ran, which end signal came and
// which percentages were emitted. Jobs log their number on the worker thread, and the tests mostly
// read that log after wait() has joined the run, so the log needs no lock. The later tests look at
// the moment of the end itself: what a handler may read before the join, and how two handlers of
// one finished() share a runner. Waits for a run are bounded, so a stuck run fails its test
// instead of hanging it.
constexpr unsigned long kBoundMs = 30000;

// Logs its number before calling the optional body, so a job that cancels or throws still shows up
// as having run. The log is borrowed and has to outlive the run.
class LambdaJob : public ThreadRunnable {
public:
    LambdaJob(ThreadRunner* runner, std::vector<int>* log, int number,
              std::function<void(LambdaJob&)> body = {})
        : ThreadRunnable(runner), log_(log), number_(number), body_(std::move(body))
    {
    }

    void run() override
    {
        log_->push_back(number_);
        if (body_)
            body_(*this);
    }

private:
    std::vector<int>* log_;
    int number_;
    std::function<void(LambdaJob&)> body_;
};

// Has to be built before start(), or the signals of a short run could be missed.
struct Spies {
    explicit Spies(ThreadRunner* runner)
        : complete(runner, &ThreadRunner::runComplete),
          canceled(runner, &ThreadRunner::runCanceled), finished(runner, &QThread::finished)
    {
    }
    QSignalSpy complete;
    QSignalSpy canceled;
    QSignalSpy finished;
};

// A failed ASSERT returns from this helper alone; the calling test goes on to its own checks.
void runToEnd(ThreadRunner& runner)
{
    runner.start();
    ASSERT_TRUE(runner.wait(kBoundMs));
}

TEST(ThreadRunner, EmptyListEmitsNoCompletion)
{
    ThreadRunner runner;
    Spies spies(&runner);
    runToEnd(runner);
    // With no job there is nothing to complete or cancel, yet the thread still starts and finishes
    // once.
    EXPECT_EQ(spies.complete.count(), 0);
    EXPECT_EQ(spies.canceled.count(), 0);
    EXPECT_EQ(spies.finished.count(), 1);
}

TEST(ThreadRunner, ThreeJobsAndTheirCancelCases)
{
    struct Case {
        const char* name;
        int cancelIn; // job that cancels, 0 for none
        std::vector<int> ran;
        int complete;
        int canceled;
    };
    // A cancel lets the current job end and keeps the later ones from running. The end signal
    // depends on where it happens: in the first or second of three jobs neither runComplete nor
    // runCanceled is emitted, in the last one runCanceled is.
    const Case cases[] = {
        {"no cancel", 0, {1, 2, 3}, 1, 0},
        {"cancel in the first", 1, {1}, 0, 0},
        {"cancel in the second", 2, {1, 2}, 0, 0},
        {"cancel in the third", 3, {1, 2, 3}, 0, 1},
    };
    for (const Case& c : cases) {
        ThreadRunner runner;
        std::vector<int> log;
        auto cancelIf = [&](int number) {
            // The number is captured by value because the parameter is gone once cancelIf returns;
            // the runner and the case outlive the run and are captured by reference.
            return [&, number](LambdaJob&) {
                if (number == c.cancelIn)
                    runner.cancel();
            };
        };
        LambdaJob one(&runner, &log, 1, cancelIf(1));
        LambdaJob two(&runner, &log, 2, cancelIf(2));
        LambdaJob three(&runner, &log, 3, cancelIf(3));
        runner.setRunnables({&one, &two, &three});
        Spies spies(&runner);
        runToEnd(runner);
        EXPECT_EQ(log, c.ran) << c.name;
        EXPECT_EQ(spies.complete.count(), c.complete) << c.name;
        EXPECT_EQ(spies.canceled.count(), c.canceled) << c.name;
        EXPECT_EQ(spies.finished.count(), 1) << c.name;
    }
}

TEST(ThreadRunner, JobCancelingItselfCancelsTheRunner)
{
    ThreadRunner runner;
    std::vector<int> log;
    LambdaJob only(&runner, &log, 1, [](LambdaJob& job) { job.setCanceled(true); });
    runner.setRunnable(&only);
    Spies spies(&runner);
    runToEnd(runner);
    EXPECT_TRUE(runner.isCanceled());
    EXPECT_TRUE(only.isCanceled());
    // The only job is also the last one, so this cancel is announced, as in the third-job case
    // above.
    EXPECT_EQ(spies.canceled.count(), 1);
}

TEST(ThreadRunner, CancelBeforeStartHasNoEffectAndJobsStaySet)
{
    ThreadRunner runner;
    std::vector<int> log;
    LambdaJob first(&runner, &log, 1);
    runner.setRunnable(&first);
    // A null job leaves the list as it was: the first job still runs below.
    runner.setRunnable(nullptr);
    runner.cancel();
    Spies spies(&runner);
    runToEnd(runner);
    // The second run needs no new setup, since the jobs stay set after a run; the log then holds 1
    // twice.
    runToEnd(runner);
    EXPECT_EQ(log, (std::vector<int>{1, 1}));
    EXPECT_EQ(spies.complete.count(), 2);
    EXPECT_EQ(spies.canceled.count(), 0);
}

TEST(ThreadRunner, ThrowingJobEndsTheRunAsCanceledWithItsMessage)
{
    ThreadRunner runner;
    std::vector<int> log;
    // The exception does not leave the worker thread: its what() text becomes the error message
    // and the run is canceled. Here runCanceled is emitted although a job was still waiting,
    // unlike a cancel() in a job that is not the last.
    LambdaJob bad(&runner, &log, 1, [](LambdaJob&) { throw std::runtime_error("bad input"); });
    LambdaJob next(&runner, &log, 2);
    runner.setRunnables({&bad, &next});
    Spies spies(&runner);
    QSignalSpy errors(&runner, &ThreadRunner::error);
    runToEnd(runner);
    EXPECT_EQ(log, std::vector<int>{1});
    EXPECT_EQ(spies.canceled.count(), 1);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("bad input"));
    EXPECT_EQ(runner.errorText(), "bad input");
}

TEST(ThreadRunner, ProgressPercentages)
{
    ThreadRunner runner;
    QSignalSpy percents(&runner, &ThreadRunner::percentComplete);
    // Returns the percentages since the previous call and clears the spy, so each check sees just
    // its own step.
    auto emitted = [&] {
        std::vector<int> values;
        for (const QList<QVariant>& args : percents)
            values.push_back(args.at(0).toInt());
        percents.clear();
        return values;
    };
    using Percents = std::vector<int>;

    // While the total is 0 there is no percentage to work out, and nothing is emitted.
    runner.setProgress(0);
    runner.setProgress(3);
    EXPECT_EQ(emitted(), Percents{}) << "total 0";

    // Setting a total emits 0 at once, before any progress is made.
    runner.setProgressTotal(7);
    EXPECT_EQ(emitted(), Percents{0});
    const struct {
        int done;
        // Percentages are done * 100 / 7 rounded down: 1 gives 14, 2 gives 28, 3 gives 42.
        // Repeating 2 emits nothing. Going back to 0 emits 0, but going back from 9 to 8 (128 to
        // 114) emits nothing. Values over 100 are not capped.
        Percents expected;
    } steps[] = {{1, {14}}, {2, {28}}, {2, {}}, {0, {0}}, {3, {42}}, {9, {128}}, {8, {}}};
    for (const auto& step : steps) {
        runner.setProgress(step.done);
        EXPECT_EQ(emitted(), step.expected) << "done " << step.done;
    }

    runner.setProgressTotal(7);
    runner.setProgress(1);
    EXPECT_EQ(emitted(), (Percents{0, 14})) << "a new total starts again";

    runner.setProgressTotal(-2);
    // Drops whatever setting the negative total emitted, so the check below covers setProgress
    // alone.
    emitted();
    runner.setProgress(1);
    EXPECT_EQ(emitted(), Percents{});
}

// A handler of the run's end signal reads what the jobs left before the thread is joined:
// takeRunEnd orders the jobs' work before it. Here nothing else does, as ThreadSanitizer sees
// it: the thread's end is waited for through the toolkit's own lock and the queued signal is
// delivered without the event loop's wake-up.
TEST(ThreadRunner, AHandlerOfTheRunsEndSeesWhatTheJobsLeft)
{
    for (bool cancels : {false, true}) {
        SCOPED_TRACE(cancels ? "canceled" : "complete");
        ThreadRunner runner;
        std::vector<int> log;
        int left = 0;
        LambdaJob job(&runner, &log, 1, [&](LambdaJob& self) {
            left = 42;
            if (cancels)
                self.setCanceled(true);
        });
        runner.setRunnable(&job);
        // Differs from both 0 and 42, so a handler that did not run, or that read the old value,
        // fails the check.
        int seen = -1;
        // Lives in the test's thread and serves as the context of the connections, so signals from
        // the worker are queued for it and not handled on the worker.
        QObject receiver;
        const auto handle = [&] {
            // Has to come before the read of left, as it orders the job's write before this point.
            runner.takeRunEnd();
            seen = left;
        };
        QObject::connect(&runner, &ThreadRunner::runComplete, &receiver, handle);
        QObject::connect(&runner, &ThreadRunner::runCanceled, &receiver, handle);
        runner.start();
        // Names the base class wait on purpose: the runner's own wait() is left for after the
        // handler, so the handler runs before that join.
        ASSERT_TRUE(runner.QThread::wait(kBoundMs));
        // Delivers the queued end signal to the receiver directly, without running an event loop.
        QCoreApplication::sendPostedEvents(&receiver);
        EXPECT_EQ(42, seen);
        ASSERT_TRUE(runner.wait(kBoundMs));
    }
}

TEST(ThreadRunner, JoinEndedWaitsOnlyForARunNotJoinedYet)
{
    // Two handlers of one finished(): the first may join the run and start the next one,
    // which the second's join must not wait for.
    struct Case {
        const char* name;
        bool firstHandlerRestarts;
        bool laterRunGoing; // after the second handler's join
    };
    const Case cases[] = {{"nothing joined yet", false, false},
                          {"joined and started again", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadRunner runner;
        std::vector<int> log;
        std::mutex gateMutex;
        std::condition_variable gateOpened;
        bool gateOpen = false;
        // Held until the test opens it; ends on its own after a bound so that a join that
        // waits for it fails the test instead of hanging it.
        LambdaJob held(&runner, &log, 2, [&](LambdaJob&) {
            std::unique_lock<std::mutex> lock(gateMutex);
            gateOpened.wait_for(lock, std::chrono::seconds(10), [&] { return gateOpen; });
        });
        LambdaJob first(&runner, &log, 1);
        runner.setRunnable(&first);
        bool laterRunGoing = false;
        int handled = 0;
        QEventLoop loop;
        // Qt calls the slots of one signal in the order they were connected, so this handler runs
        // before the one below. The counter makes both ignore the finished() of the restarted run.
        QObject::connect(&runner, &QThread::finished, &loop, [&] {
            if (++handled > 1 || !c.firstHandlerRestarts)
                return;
            // The ended run is joined before the job is replaced and the runner started again.
            runner.wait();
            runner.setRunnable(&held);
            runner.start();
        });
        QObject::connect(&runner, &QThread::finished, &loop, [&] {
            if (handled > 1)
                return;
            runner.joinEnded();
            // In the restart case the held job is still blocked at the gate, so a true value shows
            // that joinEnded() returned without waiting for the later run.
            laterRunGoing = runner.isRunning();
            EXPECT_TRUE(c.firstHandlerRestarts || runner.isFinished());
            loop.quit();
        });
        runner.start();
        loop.exec();
        {
            // The flag is set under the mutex that the job's wait uses, so the job cannot miss the
            // change between its test and its sleep.
            const std::lock_guard<std::mutex> lock(gateMutex);
            gateOpen = true;
        }
        gateOpened.notify_all();
        // Joins the later run, if there is one, before the gate, the log and the jobs it uses go
        // out of scope.
        ASSERT_TRUE(runner.wait(kBoundMs));
        EXPECT_EQ(laterRunGoing, c.laterRunGoing);
    }
}

} // namespace
