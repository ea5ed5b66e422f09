#pragma once

#include <deque>
#include <functional>

namespace sorel {

// Worker threads that run the tasks a planner hands out, for bootstraps that fit the replicates
// they will most likely need: the planner runs on the calling thread after every task that
// ends, sees what the tasks left, and may take back the tasks no worker has started.
class ReplanningPool {
public:
    struct Task {
        // Runs on a worker without the pool's lock; worker numbers run from 0 to threads - 1
        // and one number is never in two tasks at once. Must not throw.
        std::function<void(int worker)> work;
        // Runs with the pool's lock held once work has returned, so that the planner sees
        // what it left.
        std::function<void()> ended;
    };

    // Runs plan(queue, idle) with the pool's lock held at the start and after each task ends,
    // until it returns false: queue holds the tasks not started yet, which plan may change,
    // and idle counts the workers without a task. Returns when every started task has ended;
    // an exception of plan passes on after that. A plan that goes on with nothing queued and
    // nothing running would wait forever: std::logic_error.
    static void run(int threads,
                    const std::function<bool(std::deque<Task>& queue, int idle)>& plan);
};

} // namespace sorel
