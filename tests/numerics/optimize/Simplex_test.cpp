#include "TestObjectives.h"

#include "numerics/optimize/SimplexOptimizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class Simplex : public ::testing::Test {
protected:
    testobj::Outcome run(testobj::RecordingFunc& f, std::vector<double>& x)
    {
        return testobj::catchNRError([&] { optimizer.minimize(f, x, &cancel, &iterations); });
    }
    zor::SimplexOptimizer optimizer;
    std::atomic<bool> cancel{false};
    int iterations = -1;
};

TEST_F(Simplex, AParameterThatStartsAtZeroNeverMoves)
{
    testobj::Quadratic f({{2.0, 0.0}, {0.0, 2.0}}, {1.0, 1.0});
    std::vector<double> x{0.0, 2.0};
    EXPECT_FALSE(run(f, x).threw);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_NEAR(x[1], 1.0, 1e-4);
}

// The vertices would coincide and the start point pass for a minimum.
TEST_F(Simplex, AllParametersAtZeroAreRefused)
{
    testobj::Quadratic f({{2.0, 0.0}, {0.0, 2.0}}, {1.0, 1.0});
    std::vector<double> x{0.0, 0.0};
    const testobj::Outcome outcome = run(f, x);
    EXPECT_EQ(outcome.message, "Step size too small to span the initial simplex");
    EXPECT_EQ(x, (std::vector<double>{0.0, 0.0}));
}

TEST_F(Simplex, OneParameterUsesTwoVertices)
{
    testobj::Lambda f(
        1, [](const std::vector<double>& x) { return x[0] * x[0] - 2.0 * std::log(x[0]); });
    std::vector<double> x{2.5};
    EXPECT_FALSE(run(f, x).threw);
    EXPECT_NEAR(x[0], 1.0, 1e-4);
}

TEST_F(Simplex, AConstantFunctionConvergesOnTheFirstCycle)
{
    testobj::Lambda f(2, [](const std::vector<double>&) { return 7.0; });
    std::vector<double> x{1.0, 2.0};
    EXPECT_FALSE(run(f, x).threw);
    EXPECT_EQ(iterations, 1);
    // Start value, three vertices, end value.
    EXPECT_EQ(f.evaluations, 1 + 3 + 1);
}

TEST_F(Simplex, TheCapCountsEvaluationsAndIsTestedAfterConvergence)
{
    optimizer.setParameters({QStringLiteral("maxFuncEvalualtions")}, {QStringLiteral("0")});
    testobj::Lambda constant(2, [](const std::vector<double>&) { return 7.0; });
    std::vector<double> x{1.0, 2.0};
    EXPECT_FALSE(run(constant, x).threw);

    testobj::Rosenbrock f;
    x = {-1.2, 1.0};
    const testobj::Outcome outcome = run(f, x);
    EXPECT_EQ(outcome.message, "Maximum number of iterations exceeded");
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(f.evaluations, 1 + 3);
}

} // namespace
