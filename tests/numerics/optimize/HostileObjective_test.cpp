// Objectives that misbehave: every run ends (each under a time bound) and none that found no
// minimum is reported as a fit.
#include "TestObjectives.h"

#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using testobj::Outcome;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const double largest = std::numeric_limits<double>::max();

const char* const notFinite = "Objective function value is not finite";
const char* const capExceeded = "Maximum number of iterations exceeded";

struct HostileCase {
    int type;
    const char* name;
    // What a run on an objective that is NaN, +infinity or the largest double everywhere
    // ends with.
    const char* onNan;
    const char* onInfinity;
    const char* onLargest;
    // Not a number beyond the minimum: nullptr when the run finds the minimum.
    const char* onNanBeyond;
    // A cap of -1: nullptr when the run ends quietly at the start.
    const char* onNegativeCap;
};

std::ostream& operator<<(std::ostream& os, const HostileCase& c)
{
    return os << c.name;
}

class HostileObjective : public ::testing::TestWithParam<HostileCase> {
protected:
    // Minimises f from start on a worker thread under the time bound.
    Outcome minimizeBounded(testobj::RecordingFunc& f, std::vector<double>& x,
                            const QStringList& settings = {}, const QStringList& values = {})
    {
        return testobj::runBounded<Outcome>(
            [&] {
                auto optimizer = zor::createOptimizer(GetParam().type);
                optimizer->setParameters(settings, values);
                int iterations = 0;
                return testobj::catchNRError(
                    [&] { optimizer->minimize(f, x, &cancel, &iterations); });
            },
            cancel);
    }

    std::atomic<bool> cancel{false};
};

TEST_P(HostileObjective, NanEverywhereIsNoFit)
{
    testobj::Lambda f(2, [](const std::vector<double>&) { return nan; });
    std::vector<double> x{0.5, 2.0};
    const Outcome outcome = minimizeBounded(f, x);
    EXPECT_TRUE(outcome.threw);
    EXPECT_EQ(outcome.message, GetParam().onNan);
}

TEST_P(HostileObjective, InfinityEverywhereIsNoFit)
{
    testobj::Lambda f(2, [](const std::vector<double>&) { return inf; });
    std::vector<double> x{0.5, 2.0};
    const Outcome outcome = minimizeBounded(f, x);
    EXPECT_TRUE(outcome.threw);
    EXPECT_EQ(outcome.message, GetParam().onInfinity);
}

// Likelihoods return the largest double for parameters they cannot use.
TEST_P(HostileObjective, LargestDoubleEverywhereIsNoFit)
{
    testobj::Lambda f(2, [](const std::vector<double>&) { return largest; });
    std::vector<double> x{0.5, 2.0};
    const Outcome outcome = minimizeBounded(f, x);
    EXPECT_TRUE(outcome.threw);
    EXPECT_EQ(outcome.message, GetParam().onLargest);
}

// A probability model: unusable outside the unit square, its minimum inside.
TEST_P(HostileObjective, FindsTheMinimumInsideAWallOfLargestValues)
{
    testobj::Lambda f(2, [](const std::vector<double>& x) {
        if (x[0] <= 0.0 || x[0] >= 1.0 || x[1] <= 0.0 || x[1] >= 1.0)
            return largest;
        return -(30.0 * std::log(x[0]) + 10.0 * std::log(1.0 - x[0]) + 5.0 * std::log(x[1]) +
                 45.0 * std::log(1.0 - x[1]));
    });
    std::vector<double> x{0.5, 0.5};
    const Outcome outcome = minimizeBounded(f, x);
    EXPECT_FALSE(outcome.threw) << outcome.message;
    EXPECT_NEAR(x[0], 0.75, 1e-4);
    EXPECT_NEAR(x[1], 0.1, 1e-4);
}

// Beyond the minimum the objective is not a number. The simplex keeps a vertex whose value is
// not a number (no comparison ever finds it the worst) and so never converges.
TEST_P(HostileObjective, NanBeyondTheMinimumGivesTheMinimumOrAnError)
{
    testobj::Lambda f(2, [](const std::vector<double>& x) {
        if (x[0] < 0.0 || x[1] < 0.0)
            return nan;
        return (x[0] - 0.2) * (x[0] - 0.2) + (x[1] - 0.3) * (x[1] - 0.3) + 1.0;
    });
    std::vector<double> x{2.0, 3.0};
    const Outcome outcome = minimizeBounded(f, x);
    if (GetParam().onNanBeyond) {
        EXPECT_EQ(outcome.message, GetParam().onNanBeyond);
    } else {
        EXPECT_FALSE(outcome.threw) << outcome.message;
        EXPECT_NEAR(x[0], 0.2, 1e-4);
        EXPECT_NEAR(x[1], 0.3, 1e-4);
    }
}

TEST_P(HostileObjective, NegativeCapsEndTheRun)
{
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    const QString key = GetParam().type == 3 ? QStringLiteral("maxFuncEvalualtions")
                                             : QStringLiteral("maxIterations");
    const Outcome outcome = minimizeBounded(f, x, {key}, {QStringLiteral("-1")});
    // A cap below zero ends the run before its first step: left alone, every optimizer takes
    // over a hundred evaluations to converge here.
    if (GetParam().onNegativeCap) {
        EXPECT_TRUE(outcome.threw);
        EXPECT_EQ(outcome.message, GetParam().onNegativeCap);
    } else {
        EXPECT_FALSE(outcome.threw) << outcome.message;
    }
    EXPECT_LT(f.evaluations, 50);
    EXPECT_EQ(x, (std::vector<double>{-1.2, 1.0}));
}

// Every optimizer finds the parameters the objective uses; the covariance then reports the
// parameter it ignores.
TEST_P(HostileObjective, AnIgnoredParameterFailsTheCovariance)
{
    testobj::Lambda f(3, [](const std::vector<double>& x) {
        return (x[0] - 1.0) * (x[0] - 1.0) + 2.0 * (x[2] - 3.0) * (x[2] - 3.0);
    });
    std::vector<double> x{2.0, 5.0, 1.0};
    const Outcome outcome = testobj::runBounded<Outcome>(
        [&] {
            return testobj::catchNRError([&] {
                auto optimizer = zor::createOptimizer(GetParam().type);
                zor::Estimator estimator(*optimizer, 1e-4);
                estimator.estimate(f, x, &cancel);
                EXPECT_NEAR(x[0], 1.0, 1e-3);
                EXPECT_NEAR(x[2], 3.0, 1e-3);
                zor::Matrix<double> cov(3, 3, 0.0);
                zor::CovarianceCalculator(&cancel, 1e-5).covariance(f, x, cov);
            });
        },
        cancel);
    EXPECT_TRUE(outcome.threw);
    EXPECT_EQ(outcome.message, "Singular Hessian in calculating covariance matrix");
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, HostileObjective,
    ::testing::Values(
        HostileCase{0, "Fletch", notFinite, notFinite, notFinite, nullptr, nullptr},
        HostileCase{1, "QuasiNewton", notFinite, notFinite, "Roundoff problem in lnsrch.", nullptr,
                    "too many iterations in dfpmin"},
        HostileCase{2, "DirectionSet", capExceeded, notFinite, notFinite, nullptr, capExceeded},
        HostileCase{3, "Simplex", capExceeded, capExceeded, notFinite, capExceeded, capExceeded}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// The two optimizers with a step size refuse one that cannot move the parameters, which would
// otherwise return the start point as converged.
TEST(HostileStepSize, ZeroStepSizesAreRefused)
{
    struct StepCase {
        int type;
        const char* message;
    };
    for (const StepCase& c :
         {StepCase{0, "Step size too small to form difference gradients in Fletch"},
          StepCase{3, "Step size too small to span the initial simplex"}}) {
        for (const char* step : {"0", "1e-30"}) {
            std::atomic<bool> cancel{false};
            testobj::Rosenbrock f;
            std::vector<double> x{-1.2, 1.0};
            const Outcome outcome = testobj::runBounded<Outcome>(
                [&] {
                    auto optimizer = zor::createOptimizer(c.type);
                    optimizer->setParameters({QStringLiteral("stepSize")},
                                             {QString::fromLatin1(step)});
                    int iterations = 0;
                    return testobj::catchNRError(
                        [&] { optimizer->minimize(f, x, &cancel, &iterations); });
                },
                cancel);
            EXPECT_TRUE(outcome.threw) << c.type << " " << step;
            EXPECT_EQ(outcome.message, c.message);
            EXPECT_EQ(outcome.code, 1);
        }
    }
}

// Tolerances of 0 (or below) still end every run: at the minimum, or at the evaluation cap
// (5000 for the simplex) with its error, or at the line search's round-off error next to the
// minimum.
TEST(HostileTolerance, ZeroTolerancesStillEnd)
{
    struct ToleranceCase {
        const char* text;
        const char* message; // nullptr: converges
        long maxEvaluations;
    };
    for (const ToleranceCase& c :
         {ToleranceCase{"0;precision=0", nullptr, 1000},
          ToleranceCase{"0;precision=-1", nullptr, 1000},
          ToleranceCase{"3;convergenceTolerance=0", capExceeded, 5010},
          ToleranceCase{"2;funcTolerance=0", nullptr, 5000},
          ToleranceCase{"1;gradConv=0", "Roundoff problem in lnsrch.", 1000}}) {
        std::atomic<bool> cancel{false};
        testobj::Quadratic f = testobj::standardQuadratic();
        std::vector<double> x{3.0, 1.0, 2.0};
        const Outcome outcome = testobj::runBounded<Outcome>(
            [&] {
                auto optimizer = zor::createOptimizerFromString(QString::fromLatin1(c.text));
                int iterations = 0;
                return testobj::catchNRError(
                    [&] { optimizer->minimize(f, x, &cancel, &iterations); });
            },
            cancel);
        EXPECT_LE(f.evaluations, c.maxEvaluations) << c.text;
        if (c.message) {
            EXPECT_TRUE(outcome.threw) << c.text;
            EXPECT_EQ(outcome.message, c.message) << c.text;
        } else {
            EXPECT_FALSE(outcome.threw) << c.text << ": " << outcome.message;
        }
        if (c.message != capExceeded) {
            EXPECT_LT(testobj::maxDistance(x, f.minimum()), 1e-4) << c.text;
        }
    }
}

} // namespace
