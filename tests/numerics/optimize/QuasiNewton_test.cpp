#include "TestObjectives.h"

#include "numerics/optimize/QuasiNewtonOptimizer.h"

#include <gtest/gtest.h>

namespace {

class QuasiNewton : public ::testing::Test {
protected:
    testobj::Outcome run(testobj::RecordingFunc& f, std::vector<double>& x)
    {
        return testobj::catchNRError([&] { optimizer.minimize(f, x, &cancel, &iterations); });
    }
    zor::QuasiNewtonOptimizer optimizer;
    std::atomic<bool> cancel{false};
    int iterations = -1;
};

TEST_F(QuasiNewton, AFullNewtonStepToTheMinimumReportsOneIteration)
{
    testobj::Lambda f(
        2, [](const std::vector<double>& x) { return 0.5 * (x[0] * x[0] + x[1] * x[1]); });
    std::vector<double> x{0.5, -0.25};
    EXPECT_FALSE(run(f, x).threw);
    EXPECT_LT(testobj::maxDistance(x, {0.0, 0.0}), 1e-8);
    EXPECT_EQ(iterations, 1);
}

TEST_F(QuasiNewton, AStationaryStartThrowsTheRoundoffError)
{
    testobj::Lambda f(2, [](const std::vector<double>&) { return -2.0; });
    std::vector<double> x{1.0, 2.0};
    const testobj::Outcome outcome = run(f, x);
    EXPECT_EQ(outcome.message, "Roundoff problem in lnsrch.");
    EXPECT_EQ(outcome.code, 1);
}

// At the exact minimum (value 0) the forward-difference gradient is not quite 0: no trial
// decreases the value, the line search gives back the old point and the zero step ends the run
// normally.
TEST_F(QuasiNewton, ALineSearchWithoutDecreaseEndsTheRunAtTheOldPoint)
{
    testobj::Quadratic f({{4.0, 1.0}, {1.0, 3.0}}, {1.0, -2.0});
    std::vector<double> x = f.minimum();
    EXPECT_FALSE(run(f, x).threw);
    EXPECT_EQ(x, f.minimum());
    EXPECT_EQ(iterations, 1);
}

TEST_F(QuasiNewton, ALongDirectionIsShortenedToTheStepBound)
{
    testobj::Lambda f(1,
                      [](const std::vector<double>& x) { return (x[0] - 150.0) * (x[0] - 150.0); });
    f.record = true;
    std::vector<double> x{1.0};
    EXPECT_FALSE(run(f, x).threw);
    // Start value, value and gradient of the run, then the first trial: 100 * max(|x|, n) away.
    ASSERT_GT(f.points.size(), 4u);
    EXPECT_DOUBLE_EQ(f.points[4][0], 101.0);
    EXPECT_NEAR(x[0], 150.0, 1e-6);
}

// The trials of the first line search from 1 along -g (H = I), until sufficient decrease.
// Expected points worked by hand from the backtracking rules, and reproduced by
// tests/data/numerics/lnsrch_trials.py.
TEST_F(QuasiNewton, BacktrackingFollowsTheQuadraticAndCubicSteps)
{
    struct Case {
        const char* name;
        double (*f)(double);
        std::vector<double> trials;
    };
    const Case cases[] = {
        // f(-3) = 18 fails; tmplam = 16 / (2 (18 - 2 + 16)) = 0.25 lands on the minimum.
        {"quadratic", [](double x) { return 2.0 * x * x; }, {-3.0, 0.0}},
        // The quadratic step (6.5e-5) is raised to 0.1 of the last one.
        {"smallest factor",
         [](double x) { return 4.0 * x * x + (x < 0.0 ? 1e4 * x * x : 0.0); },
         {-7.0, 0.2}},
        // 0.2 fails too; the cubic through both trials gives 0.0556, capped at half of 0.1.
        {"cubic",
         [](double x) { return 4.0 * x * x + (x < 0.3 ? 1e4 * (0.3 - x) * (0.3 - x) : 0.0); },
         {-7.0, 0.2, 0.6}},
        // A softer wall: the cubic step 0.0292784 stays inside both bounds
        // (lnsrch_trials.py).
        {"cubic inside its bounds",
         [](double x) { return 4.0 * x * x + (x < 0.4 ? 1e3 * (0.4 - x) * (0.4 - x) : 0.0); },
         {-7.0, 0.2, 0.765772586156873}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testobj::Lambda f(1, [&c](const std::vector<double>& x) { return c.f(x[0]); });
        f.record = true;
        std::vector<double> x{1.0};
        run(f, x);
        // The start value, the run's own value and the gradient (its value and one step) first.
        ASSERT_GE(f.points.size(), 4u + c.trials.size());
        for (std::size_t k = 0; k < c.trials.size(); ++k)
            EXPECT_NEAR(f.points[4 + k][0], c.trials[k], 1e-6) << "trial " << k;
    }
}

TEST_F(QuasiNewton, ACapOfZeroThrowsBeforeAnyLineSearch)
{
    optimizer.setParameters({QStringLiteral("maxIterations")}, {QStringLiteral("0")});
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    EXPECT_EQ(run(f, x).message, "too many iterations in dfpmin");
    EXPECT_EQ(f.evaluations, 1 + 1 + 3);
    EXPECT_EQ(x, (std::vector<double>{-1.2, 1.0}));
}

} // namespace
