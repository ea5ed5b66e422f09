#include "TestObjectives.h"

#include "numerics/optimize/DownhillSimplex.h"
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

// The trial points of the first cycle and the counter after it (a cap of 1 stops the run at the
// start of the second cycle). Expected points worked by hand from the factors -1, 2 and 0.5.
TEST_F(Simplex, FirstCycleReflectsExpandsContractsOrShrinks)
{
    struct Case {
        const char* name;
        std::vector<double> start, steps;
        double (*f)(const std::vector<double>&);
        std::vector<std::vector<double>> trials;
        int counter;
    };
    const Case cases[] = {
        // 1.0 (worst) is reflected through 1.1 to 1.2, a new best, and expanded to 1.3.
        {"expansion",
         {1.0},
         {0.1},
         [](const std::vector<double>& x) { return (x[0] - 3.0) * (x[0] - 3.0); },
         {{1.2}, {1.3}},
         2},
        // The reflection of (1.1, 2) through (1, 2.1) is kept: neither best nor among the worst.
        {"reflection",
         {1.0, 2.0},
         {0.1, 0.2},
         [](const std::vector<double>& x) {
             return (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 2.3) * (x[1] - 2.3);
         },
         {{0.9, 2.2}},
         1},
        // 1.1 (worst) reflects to 0.9, no better than the best: contracted to 1.05, kept.
        {"contraction",
         {1.0},
         {0.1},
         [](const std::vector<double>& x) {
             return std::fabs(x[0] - 1.04) + (x[0] > 1.1 ? 5.0 : 0.0);
         },
         {{0.9}, {1.05}},
         2},
        // The contraction to 1.05 is worse than the worst vertex: 1.0 shrinks to 1.05 towards
        // the best, 1.1, and is evaluated there; the shrink counts n.
        {"shrink",
         {1.0},
         {0.1},
         [](const std::vector<double>& x) {
             const bool bump = x[0] > 1.15 || (x[0] > 1.03 && x[0] < 1.07);
             return (x[0] - 1.1) * (x[0] - 1.1) + (bump ? 10.0 : 0.0);
         },
         {{1.2}, {1.05}, {1.05}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testobj::Lambda f(static_cast<int>(c.start.size()), c.f);
        f.record = true;
        zor::DownhillSimplex simplex(1e-8);
        int counter = -1;
        const testobj::Outcome outcome = testobj::catchNRError(
            [&] { simplex.minimize(c.start, c.steps, f, 1, &counter, &cancel); });
        EXPECT_EQ(outcome.message, "Maximum number of iterations exceeded");
        EXPECT_EQ(counter, c.counter);
        const std::size_t vertices = c.start.size() + 1;
        ASSERT_EQ(f.points.size(), vertices + c.trials.size());
        for (std::size_t k = 0; k < c.trials.size(); ++k)
            for (std::size_t j = 0; j < c.start.size(); ++j)
                EXPECT_NEAR(f.points[vertices + k][j], c.trials[k][j], 1e-12) << "trial " << k;
    }
}

} // namespace
