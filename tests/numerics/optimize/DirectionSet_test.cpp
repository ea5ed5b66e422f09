/*
 * Checks the direction-set optimizer on objectives whose minimum is known. minimize moves x in
 * place and writes the iteration count through a pointer. One test records the evaluated points to
 * follow the bracketing steps, and the others check when the sweeps stop.
 */
#include "TestObjectives.h"

#include "numerics/optimize/DirectionSetOptimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

class DirectionSet : public ::testing::Test {
protected:
    zor::DirectionSetOptimizer optimizer;
    std::atomic<bool> cancel{false};
    // Starts at a value that no run reports, so a count left unwritten is noticed.
    int iterations = -1;
};

bool evaluatedAt(const testobj::RecordingFunc& f, double t)
{
    // Exact comparison works because halving is exact in binary: 0.9, 0.45 and 0.225 are hit to
    // the last bit.
    return std::any_of(f.points.begin(), f.points.end(),
                       [t](const std::vector<double>& p) { return p[0] == t; });
}

TEST_F(DirectionSet, AnOverflowingTrialStepIsHalvedUntilTheBracketIsFinite)
{
    testobj::Lambda f(1, [](const std::vector<double>& x) {
        // Infinite from 0.4 on, so the trials at 0.9 and 0.45 are rejected and 0.225 is the first
        // finite one.
        return x[0] < 0.4 ? (x[0] - 0.2) * (x[0] - 0.2) : std::numeric_limits<double>::infinity();
    });
    f.record = true;
    std::vector<double> x{0.0};
    optimizer.minimize(f, x, &cancel, &iterations);
    EXPECT_TRUE(evaluatedAt(f, 0.9));
    EXPECT_TRUE(evaluatedAt(f, 0.45));
    EXPECT_TRUE(evaluatedAt(f, 0.225));
    EXPECT_NEAR(x[0], 0.2, 1e-6);
}

TEST_F(DirectionSet, NoDecreaseInTheFirstSweepConvergesAtIndexZero)
{
    testobj::Quadratic f({{2.0, 0.0}, {0.0, 1.0}}, {1.0, 2.0});
    std::vector<double> x{1.0, 2.0};
    optimizer.minimize(f, x, &cancel, &iterations);
    EXPECT_EQ(iterations, 1);
    EXPECT_LT(testobj::maxDistance(x, f.minimum()), 1e-8);
}

TEST_F(DirectionSet, TheCountIsTheIndexOfTheConvergedIterationPlusOne)
{
    // Separable: the first sweep reaches the minimum, the second finds no decrease.
    testobj::Quadratic f({{2.0, 0.0}, {0.0, 1.0}}, {1.0, 2.0});
    std::vector<double> x{4.0, -3.0};
    optimizer.minimize(f, x, &cancel, &iterations);
    EXPECT_EQ(iterations, 2);
    EXPECT_LT(testobj::maxDistance(x, f.minimum()), 1e-6);
}

} // namespace
