#include "estimation/taglife/BootstrapAttempts.h"

#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

using sorel::BootstrapAttempts;
using sorel::BootstrapAttemptSteps;

namespace {

// Waits until the flag is set, on any thread; a flag not set within the fail-safe time fails
// the test with what it stands for.
bool awaitFlag(const std::atomic<bool>& flag, const char* what)
{
    if (sorel_test::waitUntil([&flag] { return flag.load(); }))
        return true;
    ADD_FAILURE() << "Not seen within the fail-safe time: " << what;
    return false;
}

// An attempt records its first draw; it fails when the rule says so of that draw.
struct Draw {
    std::uint64_t first = 0;
};

struct Outcome {
    std::vector<std::uint64_t> taken;
    std::vector<bool> succeeded;
    std::uint64_t nextDraw = 0;
    bool tooManyFailures = false;
};

// Runs attempts from the seed until `wanted` succeed, or failures in a row reach `limit`
// (ending the run without an error).
Outcome runAttempts(int threads, int wanted, int limit, bool (*fails)(std::uint64_t))
{
    zor::Random::instance().seed(99);
    Outcome outcome;
    std::atomic<int> badWorkers{0};
    BootstrapAttemptSteps<Draw> steps;
    steps.work = [&](int worker, Draw& draw, zor::RandomGenerator& generator,
                     const std::atomic<bool>&) {
        if (worker < 0 || worker >= threads)
            ++badWorkers;
        draw.first = generator.next();
        // Uneven durations, so that attempts end out of their order.
        if (draw.first % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return !fails(draw.first);
    };
    steps.take = [&](Draw& draw, bool succeeded) {
        outcome.taken.push_back(draw.first);
        outcome.succeeded.push_back(succeeded);
        return true;
    };
    outcome.tooManyFailures = BootstrapAttempts<Draw>::run(threads, wanted, limit, steps);
    outcome.nextDraw = zor::Random::instance().next();
    EXPECT_EQ(0, badWorkers.load());
    return outcome;
}

bool never(std::uint64_t)
{
    return false;
}

bool oneInThree(std::uint64_t draw)
{
    return draw % 3 == 1;
}

bool always(std::uint64_t)
{
    return true;
}

// What one thread takes, drawn by hand: attempt i draws from a generator seeded with the i-th
// value of the process-wide generator, which stands after the seed of the last attempt taken.
TEST(BootstrapAttempts, AttemptsDrawFromTheirOwnSeedsInOrder)
{
    const Outcome one = runAttempts(1, 20, 50, oneInThree);
    zor::RandomGenerator seeds(99);
    std::size_t successes = 0;
    for (std::size_t i = 0; i < one.taken.size(); ++i) {
        EXPECT_EQ(zor::RandomGenerator(seeds.next()).next(), one.taken[i]) << i;
        successes += one.succeeded[i] ? 1 : 0;
    }
    EXPECT_EQ(20u, successes);
    EXPECT_TRUE(one.succeeded.back());
    EXPECT_FALSE(one.tooManyFailures);
    EXPECT_GT(one.taken.size(), 20u);
    EXPECT_EQ(seeds.next(), one.nextDraw);
}

TEST(BootstrapAttempts, AnyNumberOfThreadsTakesWhatOneThreadTakes)
{
    struct Case {
        int wanted;
        int limit;
        bool (*fails)(std::uint64_t);
    };
    for (const Case& c : {Case{200, 50, never}, Case{150, 50, oneInThree}, Case{10, 7, always}}) {
        const Outcome one = runAttempts(1, c.wanted, c.limit, c.fails);
        for (int threads : {2, 3, 8}) {
            const Outcome several = runAttempts(threads, c.wanted, c.limit, c.fails);
            EXPECT_EQ(one.taken, several.taken) << threads;
            EXPECT_EQ(one.succeeded, several.succeeded) << threads;
            EXPECT_EQ(one.nextDraw, several.nextDraw) << threads;
            EXPECT_EQ(one.tooManyFailures, several.tooManyFailures) << threads;
        }
    }
    // The failure limit ends the run at its seventh attempt.
    const Outcome failing = runAttempts(4, 10, 7, always);
    EXPECT_EQ(7u, failing.taken.size());
    EXPECT_TRUE(failing.tooManyFailures);
}

// Failed attempts count in attempt order, however the workers ended them, and a success starts
// the count again: with a limit of three, two failures, a success, two failures, a success and
// three failures end the run at its ninth attempt.
TEST(BootstrapAttempts, FailuresInARowEndTheRunAndASuccessStartsTheCountAgain)
{
    const std::vector<bool> script{false, false, true, false, false, true, false, false, false};
    for (int threads : {1, 4}) {
        zor::Random::instance().seed(17);
        // Attempt i is the one whose generator first draws firsts[i].
        zor::RandomGenerator seeds(17);
        std::vector<std::uint64_t> firsts;
        for (int i = 0; i < 200; ++i)
            firsts.push_back(zor::RandomGenerator(seeds.next()).next());
        std::vector<bool> taken;
        BootstrapAttemptSteps<int> steps;
        steps.work = [&](int, int&, zor::RandomGenerator& generator, const std::atomic<bool>&) {
            const auto at = std::find(firsts.begin(), firsts.end(), generator.next());
            const auto index = static_cast<std::size_t>(at - firsts.begin());
            return index < script.size() ? bool(script[index]) : true;
        };
        steps.take = [&](int&, bool succeeded) {
            taken.push_back(succeeded);
            return true;
        };
        EXPECT_TRUE(BootstrapAttempts<int>::run(threads, 5, 3, steps)) << threads;
        EXPECT_EQ(script, taken) << threads;
    }
}

// A take that ends the run ends it before its attempt's failure counts.
TEST(BootstrapAttempts, ARunATakeEndsIsNotEndedByFailures)
{
    zor::Random::instance().seed(2);
    BootstrapAttemptSteps<int> steps;
    steps.work = [](int, int&, zor::RandomGenerator&, const std::atomic<bool>&) { return false; };
    int taken = 0;
    steps.take = [&](int&, bool) { return ++taken < 3; };
    EXPECT_FALSE(BootstrapAttempts<int>::run(1, 10, 3, steps));
    EXPECT_EQ(3, taken);
}

// An error passes on when its attempt's turn comes, whichever worker met it first; attempts
// after it are abandoned and their seeds given back.
TEST(BootstrapAttempts, AnErrorPassesOnInItsAttemptsTurn)
{
    for (int threads : {1, 4}) {
        zor::Random::instance().seed(5);
        std::atomic<int> attempts{0};
        std::vector<int> taken;
        BootstrapAttemptSteps<int> steps;
        steps.work = [&](int, int& number, zor::RandomGenerator&, const std::atomic<bool>&) {
            number = attempts++;
            return true;
        };
        int order = 0;
        steps.take = [&](int&, bool) {
            if (++order == 30)
                throw std::runtime_error("attempt 30");
            taken.push_back(order);
            return true;
        };
        EXPECT_THROW(BootstrapAttempts<int>::run(threads, 1000, 1, steps), std::runtime_error);
        EXPECT_EQ(29u, taken.size()) << threads;
        zor::RandomGenerator seeds(5);
        for (int i = 0; i < 30; ++i)
            seeds.next();
        EXPECT_EQ(seeds.next(), zor::Random::instance().next()) << threads;
        // Beyond the failing one, no more than the room for attempts ended ahead of the one
        // taken next (16 per worker) were taken up.
        EXPECT_LE(attempts.load(), 30 + 16 * threads) << threads;
    }
}

// Once the run has what it wants, the attempts under way are told to give up and are not taken.
TEST(BootstrapAttempts, AttemptsTheRunNoLongerNeedsAreAbandoned)
{
    zor::Random::instance().seed(3);
    std::atomic<int> abandoned{0};
    int taken = 0;
    BootstrapAttemptSteps<int> steps;
    steps.work = [&](int, int&, zor::RandomGenerator& generator, const std::atomic<bool>& flag) {
        // Every other attempt runs until it is abandoned.
        if (generator.next() % 2 == 0)
            return true;
        if (awaitFlag(flag, "the run abandoning an attempt it no longer needs"))
            ++abandoned;
        return true;
    };
    steps.take = [&](int&, bool) {
        ++taken;
        return true;
    };
    // The first attempt that waits for its flag holds up the order, so the run takes what
    // comes before it and stops on the request.
    int checks = 0;
    steps.stopRequested = [&] { return ++checks == 3; };
    BootstrapAttempts<int>::run(4, 1000, 1, steps);
    EXPECT_GE(abandoned.load(), 1);
    EXPECT_LT(taken, 1000);
}

// A progress report that keeps the calling thread holds the run within a few attempts per
// worker, and a stop asked for during it ends the run before the next attempts are taken up.
TEST(BootstrapAttempts, AProgressReportHoldsTheRun)
{
    const int threads = 3;
    zor::Random::instance().seed(4);
    std::atomic<int> started{0};
    int startedAfterReport = -1;
    bool stopAsked = false;
    int taken = 0;
    BootstrapAttemptSteps<int> steps;
    steps.work = [&](int, int&, zor::RandomGenerator&, const std::atomic<bool>&) {
        ++started;
        return true;
    };
    steps.take = [&](int&, bool) {
        ++taken;
        return true;
    };
    steps.progress = [&](int) {
        if (startedAfterReport >= 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        startedAfterReport = started;
        stopAsked = true;
    };
    steps.stopRequested = [&] { return stopAsked; };
    BootstrapAttempts<int>::run(threads, 100000, 1, steps);
    EXPECT_GT(startedAfterReport, 0);
    EXPECT_LE(startedAfterReport, 4 * threads);
    EXPECT_LE(started.load(), 4 * threads);
    EXPECT_LE(taken, 4 * threads);
}

// A run that only reports its progress is not held by the report: while the calling thread
// stays in one, the workers take every attempt the run wants. The reports come on the calling
// thread, each count at most once, never going back.
TEST(BootstrapAttempts, AProgressReportAloneDoesNotHoldTheRun)
{
    const int threads = 3;
    const int wanted = 200;
    zor::Random::instance().seed(4);
    // The run's first attempt is the one drawing from the first seed, whichever worker takes
    // it up and whenever that worker gets to it.
    zor::RandomGenerator seeds(4);
    const zor::RandomGenerator firstAttempt(seeds.next());
    std::atomic<int> taken{0};
    std::atomic<bool> reporting{false};
    std::atomic<bool> allTaken{false};
    int takenWhileReporting = -1;
    std::vector<int> reported;
    const std::thread::id caller = std::this_thread::get_id();
    bool reportedOnCaller = true;
    BootstrapAttemptSteps<int> steps;
    // Every attempt after the first waits for the first report, so that the run is still going
    // when it comes; the first succeeds at once, and its taking is what is reported.
    steps.work = [&](int, int&, zor::RandomGenerator& generator, const std::atomic<bool>&) {
        return generator == firstAttempt || awaitFlag(reporting, "the first progress report");
    };
    steps.take = [&](int&, bool) {
        if (++taken == wanted)
            allTaken = true;
        return true;
    };
    steps.progress = [&](int successes) {
        reportedOnCaller = reportedOnCaller && std::this_thread::get_id() == caller;
        reported.push_back(successes);
        if (takenWhileReporting >= 0)
            return;
        reporting = true;
        // A run held by its report never takes them all.
        awaitFlag(allTaken, "every attempt taken while the first report is made");
        takenWhileReporting = taken.load();
    };
    BootstrapAttempts<int>::run(threads, wanted, 1, steps);
    EXPECT_EQ(wanted, takenWhileReporting);
    EXPECT_EQ(wanted, taken.load());
    EXPECT_TRUE(reportedOnCaller);
    ASSERT_FALSE(reported.empty());
    for (std::size_t i = 1; i < reported.size(); ++i)
        EXPECT_LT(reported[i - 1], reported[i]) << i;
}

TEST(BootstrapAttempts, NothingWantedRunsNothing)
{
    zor::Random::instance().seed(8);
    int runs = 0;
    BootstrapAttemptSteps<int> steps;
    steps.work = [&](int, int&, zor::RandomGenerator&, const std::atomic<bool>&) {
        ++runs;
        return true;
    };
    steps.take = [](int&, bool) { return true; };
    BootstrapAttempts<int>::run(3, 0, 1, steps);
    EXPECT_EQ(0, runs);
    EXPECT_EQ(zor::RandomGenerator(8).next(), zor::Random::instance().next());
}

} // namespace

// The calling thread's own work runs while the workers take attempts: the attempts wait for it,
// and it sees one under way and none taken; an error of it ends the run and passes on.
TEST(BootstrapAttempts, TheCallersOwnWorkRunsAlongsideTheAttempts)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> started{0};
    std::atomic<int> kept{0};
    std::atomic<bool> done{false};
    BootstrapAttemptSteps<Draw> steps;
    steps.work = [&](int, Draw&, zor::RandomGenerator&, const std::atomic<bool>&) {
        ++started;
        return awaitFlag(done, "the calling thread's own work done");
    };
    steps.take = [&](Draw&, bool) {
        ++kept;
        return true;
    };
    bool ranAlongside = false;
    steps.meanwhile = [&] {
        ranAlongside = sorel_test::waitUntil([&started] { return started.load() > 0; }) &&
                       std::this_thread::get_id() == caller && kept.load() == 0;
        done = true;
    };
    BootstrapAttempts<Draw>::run(4, 100, 1, steps);
    EXPECT_TRUE(ranAlongside);
    EXPECT_EQ(100, kept.load());

    steps.meanwhile = [] { throw std::runtime_error("meanwhile"); };
    EXPECT_THROW(BootstrapAttempts<Draw>::run(4, 100, 1, steps), std::runtime_error);
}
