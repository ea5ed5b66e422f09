#include "TestObjectives.h"

#include "numerics/optimize/FletchMinimizer.h"
#include "numerics/optimize/FletchOptimizer.h"

#include <gtest/gtest.h>

namespace {

class Fletch : public ::testing::Test {
protected:
    std::atomic<bool> cancel{false};
    int iterations = -1;
};

// The first three evaluations are the start value, the core's own and the one that sets the
// expected reduction; the forward gradient follows.
TEST_F(Fletch, DifferenceStepsFollowTheScaleOfEachStartValue)
{
    testobj::Lambda f(3, [](const std::vector<double>& x) {
        return (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 200.0) * (x[1] - 200.0) + x[2] * x[2];
    });
    f.record = true;
    std::vector<double> x{0.3, 250.0, 1.0};
    zor::FletchOptimizer fletch;
    fletch.setParameters({QStringLiteral("maxIterations")}, {QStringLiteral("1")});
    fletch.minimize(f, x, &cancel, &iterations);

    ASSERT_EQ(f.points.size(), 3u + 3u + 1u);
    EXPECT_NEAR(f.points[3][0] - 0.3, 5e-7, 1e-15);
    EXPECT_NEAR(f.points[4][1] - 250.0, 1e-4, 1e-11);
    EXPECT_NEAR(f.points[5][2] - 1.0, 1e-6, 1e-15);
    // One iteration allowed: the run stops before its first line search.
    EXPECT_EQ(iterations, 1);
    EXPECT_EQ(x, (std::vector<double>{0.3, 250.0, 1.0}));
}

TEST_F(Fletch, ACapOfZeroStopsAfterTheFirstGradientReportingZero)
{
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    zor::FletchMinimizer core;
    core.maxIterations = 0;
    EXPECT_EQ(core.minimize(f, x, &cancel, &iterations), zor::FletchMinimizer::CapReached);
    EXPECT_EQ(iterations, 0);
    EXPECT_EQ(f.evaluations, 2 + 2);
}

TEST_F(Fletch, AZeroGradientEndsEachPhaseAtOnce)
{
    testobj::Lambda f(2, [](const std::vector<double>&) { return 3.0; });
    std::vector<double> x{0.5, 4.0};
    zor::FletchMinimizer core;
    EXPECT_EQ(core.minimize(f, x, &cancel, &iterations), zor::FletchMinimizer::Converged);
    EXPECT_EQ(iterations, 2);
    // Start, again, forward gradient (n), central gradient (2n).
    EXPECT_EQ(f.evaluations, 2 + 2 + 4);
    EXPECT_EQ(x, (std::vector<double>{0.5, 4.0}));
}

TEST_F(Fletch, AConvergedRunEndsInTheCentralDifferencePhase)
{
    testobj::Quadratic f = testobj::standardQuadratic();
    f.record = true;
    // Scale 1 for each start value: the central pairs lie 2e-6 apart.
    std::vector<double> x{3.0, 1.0, 2.0};
    zor::FletchMinimizer core;
    EXPECT_EQ(core.minimize(f, x, &cancel, &iterations), zor::FletchMinimizer::Converged);
    bool centralPairSeen = false;
    for (std::size_t k = 1; k < f.points.size(); ++k) {
        const std::vector<double>& a = f.points[k - 1];
        const std::vector<double>& b = f.points[k];
        centralPairSeen = centralPairSeen ||
                          (a[1] == b[1] && a[2] == b[2] && std::fabs(a[0] - b[0] - 2e-6) < 1e-12);
    }
    EXPECT_TRUE(centralPairSeen);
    EXPECT_LT(testobj::maxDistance(x, f.minimum()), 1e-6);
}

// The trial points of the first line searches from 0.3 (scale 0.5, so W = 1 and B = 1 give the
// first step min(1, 2 / g^2) along -g). Expected points worked by hand from the line-search rules;
// the forward-difference gradient (step 5e-7) moves them by less than 1e-6.
TEST_F(Fletch, LineSearchDoublesHalvesAndInterpolatesItsStep)
{
    struct Case {
        const char* name;
        double (*f)(double);
        int maxIterations;
        std::vector<double> trials; // evaluations after the start, the core's own and the gradient
    };
    const Case cases[] = {
        // Accepted at 0.5, doubled to 0.7 and 1.1, where 2 f_prev < f0 + f and 12 f_prev <
        // 5 f0 + 7 f both hold; the gradient at 1.1; the updated B = 0.2 makes the second search
        // start at the minimum 1.3, whose extrapolation to 1.5 fails; the gradient at 1.3.
        {"extrapolation",
         [](double x) { return 0.1 * (x - 1.3) * (x - 1.3); },
         3,
         {0.5, 0.7, 1.1, 1.1 + 5e-7, 1.3, 1.5, 1.3 + 5e-7}},
        // The full step fails, the half step is taken.
        {"halving",
         [](double x) { return x <= 1.0 ? 1.0 - x : 100.0 * (x - 1.0) * (x - 1.0); },
         2,
         {1.3, 0.8, 0.8 + 5e-7}},
        // Both fail: alpha = 0.5 (1 + 0.5 (0.7 - 64.5) / (0.7 + 64.5 - 2 * 9.5)).
        {"interpolation",
         [](double x) { return x <= 0.5 ? 1.0 - x : 0.5 + 100.0 * (x - 0.5) * (x - 0.5); },
         2,
         {1.3, 0.8, 0.3 + 0.5 * (1.0 - 31.9 / 46.2), 0.3 + 0.5 * (1.0 - 31.9 / 46.2) + 5e-7}},
        // The interpolation factor 1 + 0.5 (0.7 - 80.5) / (81.2 - 61) is raised to 0.1.
        {"interpolation floor",
         [](double x) { return x <= 0.5 ? 1.0 - x : 0.5 + 100.0 * (x - 0.5); },
         2,
         {1.3, 0.8, 0.35, 0.35 + 5e-7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testobj::Lambda f(1, [&c](const std::vector<double>& x) { return c.f(x[0]); });
        f.record = true;
        std::vector<double> x{0.3};
        zor::FletchMinimizer core;
        core.maxIterations = c.maxIterations;
        EXPECT_EQ(core.minimize(f, x, &cancel, &iterations), zor::FletchMinimizer::CapReached);
        ASSERT_GE(f.points.size(), 3u + c.trials.size());
        for (std::size_t k = 0; k < c.trials.size(); ++k)
            EXPECT_NEAR(f.points[3 + k][0], c.trials[k], 1e-6) << "trial " << k;
    }
}

TEST_F(Fletch, EveryRunStartsAfresh)
{
    zor::FletchOptimizer fletch;
    testobj::Rosenbrock f;
    std::vector<double> first{-1.2, 1.0};
    std::vector<double> second{-1.2, 1.0};
    int firstCount = 0;
    fletch.minimize(f, first, &cancel, &firstCount);
    fletch.minimize(f, second, &cancel, &iterations);
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstCount, iterations);
}

} // namespace
