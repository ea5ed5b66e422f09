/*
 * Runs a planner on the calling thread and its tasks on workers, with one mutex guarding the
 * queue, the busy count and the end flag. Workers sleep until there is work, run it unlocked, and
 * wake the planner when it ends. The planner gives up the mutex only while it waits, so it sees
 * the queue and the results at rest.
 */
#include "estimation/taglife/ReplanningPool.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sorel {

void ReplanningPool::run(int threads,
                         const std::function<bool(std::deque<Task>& queue, int idle)>& plan)
{
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable workEnded;
    std::deque<Task> queue;
    int busy = 0;
    bool finished = false;
    const auto work = [&](int worker) {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            workAvailable.wait(lock, [&] { return finished || !queue.empty(); });
            if (finished)
                return;
            const Task task = std::move(queue.front());
            queue.pop_front();
            // Taken from the queue and counted under one lock, so a task is always seen as either
            // queued or busy.
            ++busy;
            lock.unlock();
            task.work(worker);
            lock.lock();
            --busy;
            if (task.ended)
                task.ended();
            workEnded.notify_one();
        }
    };
    // Ends the workers however planning ends, after the lock below is released: tasks not
    // started are dropped, started ones run to their end.
    struct Workers {
        std::mutex& mutex;
        std::condition_variable& workAvailable;
        bool& finished;
        std::vector<std::thread> threads;
        ~Workers()
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                finished = true;
            }
            workAvailable.notify_all();
            for (std::thread& thread : threads)
                thread.join();
        }
    } workers{mutex, workAvailable, finished, {}};
    for (int worker = 0; worker < threads; ++worker)
        workers.threads.emplace_back(work, worker);

    std::unique_lock<std::mutex> lock(mutex);
    // Idle does not allow for queued tasks: with 4 threads, 3 of them busy, it is 1 even if a task
    // is already waiting.
    while (plan(queue, threads - busy)) {
        // With nothing queued and nothing running no task would ever end.
        if (queue.empty() && busy == 0)
            throw std::logic_error("A bootstrap planned no work before its end.");
        workAvailable.notify_all();
        // Waits without a condition: a spurious wake-up merely plans once more.
        workEnded.wait(lock);
    }
}

} // namespace sorel
