#pragma once
// Objectives and helpers shared by the optimizer tests.

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/Func.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testobj {

// Counts evaluations and remembers every point and the shortest and longest vector it was
// given. Reads only its leading n parameters.
class RecordingFunc : public zor::Func {
public:
    explicit RecordingFunc(int n) : n_(n) {}

    double value(const std::vector<double>& parameters) override
    {
        ++evaluations;
        const int size = static_cast<int>(parameters.size());
        shortestVector = std::min(shortestVector, size);
        longestVector = std::max(longestVector, size);
        std::vector<double> leading(parameters.begin(), parameters.begin() + std::min(n_, size));
        if (record)
            points.push_back(leading);
        if (cancelAt > 0 && evaluations == cancelAt && cancel)
            cancel->store(true);
        if (size < n_)
            return std::numeric_limits<double>::quiet_NaN();
        return evaluate(leading);
    }

    virtual double evaluate(const std::vector<double>& x) = 0;

    int evaluations = 0;
    int shortestVector = std::numeric_limits<int>::max();
    int longestVector = 0;
    bool record = false;
    std::vector<std::vector<double>> points;
    // Sets *cancel at the cancelAt-th evaluation (a cancel request arriving mid-run).
    int cancelAt = 0;
    std::atomic<bool>* cancel = nullptr;

protected:
    const int n_;
};

// 0.5 (x - c)' A (x - c) + offset.
class Quadratic : public RecordingFunc {
public:
    Quadratic(std::vector<std::vector<double>> a, std::vector<double> c, double offset = 0.0)
        : RecordingFunc(static_cast<int>(c.size())), a_(std::move(a)), c_(std::move(c)),
          offset_(offset)
    {
    }

    double evaluate(const std::vector<double>& x) override
    {
        double sum = 0.0;
        for (int i = 0; i < n_; ++i)
            for (int j = 0; j < n_; ++j)
                sum += (x[i] - c_[i]) * a_[i][j] * (x[j] - c_[j]);
        return 0.5 * sum + offset_;
    }

    const std::vector<double>& minimum() const { return c_; }

private:
    std::vector<std::vector<double>> a_;
    std::vector<double> c_;
    double offset_;
};

// A well-conditioned 3-parameter quadratic with its minimum 1.5 at (1, -2, 0.5).
inline Quadratic standardQuadratic()
{
    return Quadratic({{4.0, 1.0, 0.5}, {1.0, 3.0, 0.2}, {0.5, 0.2, 2.0}}, {1.0, -2.0, 0.5}, 1.5);
}

class Rosenbrock : public RecordingFunc {
public:
    Rosenbrock() : RecordingFunc(2) {}
    double evaluate(const std::vector<double>& x) override
    {
        const double a = x[1] - x[0] * x[0];
        const double b = 1.0 - x[0];
        return 100.0 * a * a + b * b;
    }
};

// Any function of the leading n parameters.
class Lambda : public RecordingFunc {
public:
    Lambda(int n, std::function<double(const std::vector<double>&)> f)
        : RecordingFunc(n), f_(std::move(f))
    {
    }
    double evaluate(const std::vector<double>& x) override { return f_(x); }

private:
    std::function<double(const std::vector<double>&)> f_;
};

inline double maxDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// Runs work on a thread of its own and waits at most boundSeconds for it, so that a run that
// never ends fails its test instead of hanging the suite. On time-out the cancel flag is set;
// a run that ignores it too ends the test process.
template <typename Result>
Result runBounded(std::function<Result()> work, std::atomic<bool>& cancel,
                  double boundSeconds = 30.0)
{
    std::packaged_task<Result()> task(std::move(work));
    std::future<Result> done = task.get_future();
    std::thread worker(std::move(task));
    if (done.wait_for(std::chrono::duration<double>(boundSeconds)) != std::future_status::ready) {
        ADD_FAILURE() << "run did not end within " << boundSeconds << " s";
        cancel.store(true);
        if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            std::fprintf(stderr, "run ignores its cancel flag; giving up\n");
            std::_Exit(1);
        }
    }
    worker.join();
    return done.get();
}

// What a bounded run ended with: normally, or with an NRError's message and code.
struct Outcome {
    bool threw = false;
    std::string message;
    int code = -1;
};

inline Outcome catchNRError(const std::function<void()>& run)
{
    Outcome outcome;
    try {
        run();
    } catch (const NR3::NRError& error) {
        outcome.threw = true;
        outcome.message = error.message;
        outcome.code = error.code;
    }
    return outcome;
}

} // namespace testobj
