#pragma once

#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sorel {

// The attempts of one bootstrap (a refit with what it yields), run side by side on worker
// threads and taken in their order, one thread being the case of one worker. Each attempt draws
// from a generator of its own, seeded with one value of the process-wide generator when a free
// worker takes it up, in attempt order: what an attempt draws depends only on its place in the
// order, never on how the attempts before it ended, so the results taken are those of one
// thread for any number of threads.
template <typename Attempt> struct BootstrapAttemptSteps {
    // One attempt on a worker (numbered 0 to threads - 1, never two attempts at once), without
    // the lock: draws only from generator, gives up early once abandoned is set (the run will
    // not take it), fills attempt and returns whether it succeeded. An exception is kept and
    // passes on from run when the attempt's turn comes.
    std::function<bool(int worker, Attempt& attempt, zor::RandomGenerator& generator,
                       const std::atomic<bool>& abandoned)>
        work;
    // Takes the attempts in their order, one at a time (on any worker); returns false to end
    // the run before its failure is counted. An exception ends the run and passes on from run.
    std::function<bool(Attempt& attempt, bool succeeded)> take;
    // Optional, on the calling thread while the run goes on: whether to end it now (a cancel),
    // and the successes taken so far, whenever they change. A run that can be stopped is looked
    // at after every attempt taken and keeps its workers within a few attempts of what the
    // calling thread last saw; one that only reports progress is looked at every 20 ms and
    // never held by it.
    std::function<bool()> stopRequested;
    std::function<void(int successes)> progress;
    // Optional, on the calling thread once the workers have started: work of its own that does
    // not touch what the attempts use (the next bootstrap's reading), done while they run. An
    // exception ends the run and passes on from run.
    std::function<void()> meanwhile;
};

template <typename Attempt> class BootstrapAttempts {
public:
    // Runs attempts on the given number of worker threads until `wanted` successes are taken,
    // failed attempts taken in a row reach failureLimit (a success starts the count again),
    // take ends the run or an exception does; returns whether the failures ended it. A free
    // worker takes up the next attempt while the attempts under way that have not failed fall
    // short of `wanted` by less than the workers, so that the workers stay busy while some of
    // them may still fail; the attempts the run does not take are abandoned as soon as it ends.
    // Afterwards the process-wide generator stands right after the seed of the last attempt
    // taken, as after the same run on one thread.
    static bool run(int threads, int wanted, int failureLimit,
                    const BootstrapAttemptSteps<Attempt>& steps)
    {
        BootstrapAttempts attempts(threads, wanted, failureLimit, steps);
        attempts.runAll();
        return attempts.tooManyFailures_;
    }

private:
    struct Slot {
        Attempt attempt;
        zor::RandomGenerator generator{0};
        // Where the process-wide generator stands once the attempt is taken.
        zor::RandomGenerator afterSeed{0};
        std::atomic<bool> abandoned{false};
        bool done = false;
        bool succeeded = false;
        std::exception_ptr error;
    };

    BootstrapAttempts(int threads, int wanted, int failureLimit,
                      const BootstrapAttemptSteps<Attempt>& steps)
        : steps_(steps), threads_(std::max(threads, 1)), wanted_(wanted),
          failureLimit_(failureLimit),
          // Attempts that ended ahead of a slow one (or of one whose worker the system put
          // aside for a while) wait to be taken: room for many per worker, so that the others
          // seldom wait for it.
          ahead_(16 * threads_), seeds_(zor::Random::instance().state()), end_(seeds_),
          stopped_(wanted <= 0)
    {
    }

    void runAll()
    {
        struct Workers {
            BootstrapAttempts& run;
            std::vector<std::thread> threads;
            // However the calling thread leaves, the workers end first.
            ~Workers()
            {
                {
                    const std::lock_guard<std::mutex> lock(run.mutex_);
                    run.stop();
                }
                for (std::thread& thread : threads)
                    thread.join();
            }
        };
        {
            Workers workers{*this, {}};
            for (int worker = 0; worker < threads_; ++worker)
                workers.threads.emplace_back([this, worker] { work(worker); });
            if (steps_.meanwhile)
                steps_.meanwhile();
            watch();
        }
        zor::Random::instance().setState(end_);
        if (error_)
            std::rethrow_exception(error_);
    }

    // The calling thread: reports progress and passes on a stop request until the run ends.
    // When it passes stop requests on, the workers take up no more than a few attempts per
    // worker beyond those taken when it last looked, and a stop requested while a report is
    // made is passed on before it looks again: a report handled at once (a cancel given then)
    // holds the run much as it would hold the run on one thread.
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!watched()) {
            ended_.wait(lock, [this] { return stopped_; });
            return;
        }
        int reported = 0;
        while (!stopped_) {
            ended_.wait_for(lock, std::chrono::milliseconds(20));
            if (stopped_)
                break;
            const int successes = successes_;
            const int taken = taken_;
            if (steps_.progress && successes != reported) {
                reported = successes;
                lock.unlock();
                steps_.progress(successes);
                lock.lock();
            }
            if (steps_.stopRequested && steps_.stopRequested()) {
                stop();
                break;
            }
            if (held() && taken != seen_) {
                seen_ = taken;
                planned_.notify_all();
            }
        }
    }

    void work(int worker)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            planned_.wait(lock, [this] {
                return stopped_ || (successes_ + hopeful_ < wanted_ + threads_ - 1 &&
                                    static_cast<int>(open_.size()) < ahead_ &&
                                    (!held() || takenUp_ < seen_ + 4 * threads_));
            });
            if (stopped_)
                return;
            open_.push_back(std::make_unique<Slot>());
            Slot& slot = *open_.back();
            slot.generator = zor::RandomGenerator(seeds_.next());
            slot.afterSeed = seeds_;
            ++hopeful_;
            ++takenUp_;
            lock.unlock();
            bool succeeded = false;
            std::exception_ptr error;
            try {
                succeeded = steps_.work(worker, slot.attempt, slot.generator, slot.abandoned);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            slot.done = true;
            slot.succeeded = succeeded && !error;
            slot.error = error;
            if (!slot.succeeded) {
                --hopeful_;
                planned_.notify_all();
            }
            takeInOrder();
        }
    }

    // With the lock held: takes the ended attempts at the front of the order.
    void takeInOrder()
    {
        bool took = false;
        while (!stopped_ && !open_.empty() && open_.front()->done) {
            const std::unique_ptr<Slot> slot = std::move(open_.front());
            open_.pop_front();
            took = true;
            ++taken_;
            end_ = slot->afterSeed;
            bool goOn = false;
            if (slot->error) {
                error_ = slot->error;
            } else {
                if (slot->succeeded) {
                    --hopeful_;
                    ++successes_;
                }
                try {
                    goOn = steps_.take(slot->attempt, slot->succeeded);
                } catch (...) {
                    error_ = std::current_exception();
                }
                if (goOn)
                    goOn = !countFailures(slot->succeeded);
            }
            if (!goOn || successes_ >= wanted_)
                stop();
        }
        if (took) {
            planned_.notify_all();
            // A run that can be stopped is looked at after every attempt taken.
            if (held())
                ended_.notify_one();
        }
    }

    // With the lock held, for an attempt taken: whether the failures in a row reach the limit.
    bool countFailures(bool succeeded)
    {
        failuresInARow_ = succeeded ? 0 : failuresInARow_ + 1;
        tooManyFailures_ = failuresInARow_ >= failureLimit_;
        return tooManyFailures_;
    }

    // Whether the calling thread reports progress or passes on stop requests.
    bool watched() const { return steps_.progress || steps_.stopRequested; }
    // Whether the workers keep close to what the calling thread has seen: only when it may
    // stop the run.
    bool held() const { return static_cast<bool>(steps_.stopRequested); }

    // With the lock held: no attempt is taken up or taken from now on.
    void stop()
    {
        if (stopped_)
            return;
        stopped_ = true;
        for (const std::unique_ptr<Slot>& slot : open_)
            slot->abandoned = true;
        planned_.notify_all();
        ended_.notify_all();
    }

    const BootstrapAttemptSteps<Attempt>& steps_;
    const int threads_;
    const int wanted_;
    const int failureLimit_;
    const int ahead_;
    std::mutex mutex_;
    // Workers wait for an attempt to take up, the calling thread for the end (or for attempts
    // taken, when it watches the run).
    std::condition_variable planned_;
    std::condition_variable ended_;
    // Taken up and not taken yet, in attempt order; kept until the workers have ended.
    std::deque<std::unique_ptr<Slot>> open_;
    zor::RandomGenerator seeds_;
    zor::RandomGenerator end_;
    // Attempts taken up, not taken yet, and not known to have failed.
    int hopeful_ = 0;
    // Attempts taken up and taken, and those taken when the calling thread last looked.
    int takenUp_ = 0;
    int taken_ = 0;
    int seen_ = 0;
    int successes_ = 0;
    int failuresInARow_ = 0;
    bool tooManyFailures_ = false;
    bool stopped_;
    std::exception_ptr error_;
};

} // namespace sorel
