/*
 * Checks a thread pool that asks a planner for more work as it goes. The planner gets the queue
 * and the number of idle workers, adds tasks, and returns false to end the run. A task pairs work
 * that runs on a worker with a step for when it has ended; the tests keep plain counters in the
 * planner and that step, and atomics in the work.
 */
#include "estimation/taglife/ReplanningPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using sorel::ReplanningPool;

namespace {

// Hands out one task per idle worker until `total` have been handed out; ends when all ended.
struct CountingPlan {
    int total;
    int threads;
    int handedOut = 0;
    int ended = 0;
    std::vector<std::atomic<int>> runs;
    std::atomic<bool> badWorker{false};

    CountingPlan(int total, int threads) : total(total), threads(threads), runs(total) {}

    bool operator()(std::deque<ReplanningPool::Task>& queue, int idle)
    {
        if (ended == total)
            return false;
        // Tasks still waiting in the queue count towards the idle workers: with 3 idle and 1
        // queued, two are added.
        for (; idle > static_cast<int>(queue.size()) && handedOut < total; ++handedOut) {
            // Copied because handedOut moves on before the task runs.
            const int index = handedOut;
            queue.push_back({[this, index](int worker) {
                                 if (worker < 0 || worker >= threads)
                                     badWorker = true;
                                 ++runs[index];
                             },
                             [this] { ++ended; }});
        }
        // Also reached with nothing added, while the last tasks are still to end.
        return true;
    }
};

} // namespace

TEST(ReplanningPool, RunsEveryTaskOnceAndEndsWhenThePlanSaysSo)
{
    for (int threads : {1, 3, 8}) {
        CountingPlan plan(200, threads);
        ReplanningPool::run(threads, [&](auto& queue, int idle) { return plan(queue, idle); });
        EXPECT_EQ(200, plan.ended) << threads;
        for (const auto& runs : plan.runs)
            ASSERT_EQ(1, runs.load()) << threads;
        EXPECT_FALSE(plan.badWorker) << threads;
    }
}

// The planner's exception passes on once the started tasks have ended; tasks not started are
// dropped.
TEST(ReplanningPool, APlanErrorPassesOnAfterTheStartedTasks)
{
    std::atomic<int> started{0};
    int ended = 0;
    int plans = 0;
    const auto plan = [&](std::deque<ReplanningPool::Task>& queue, int) {
        if (++plans == 2)
            throw std::runtime_error("refit failed");
        for (int i = 0; i < 50; ++i)
            queue.push_back({[&](int) { ++started; }, [&] { ++ended; }});
        return true;
    };
    EXPECT_THROW(ReplanningPool::run(4, plan), std::runtime_error);
    // How many tasks start depends on timing, so only the match of the two counts and a minimum of
    // one are checked.
    EXPECT_EQ(started.load(), ended);
    EXPECT_GE(ended, 1);
}

TEST(ReplanningPool, APlanThatGoesOnWithNothingToDoIsAnError)
{
    // With an empty queue and no task running, nothing could ever change the planner's answer.
    EXPECT_THROW(ReplanningPool::run(2, [](auto&, int) { return true; }), std::logic_error);
}
