// Behaviours every optimizer shares, one parameterised test per behaviour.
#include "TestObjectives.h"

#include "numerics/optimize/OptimizerFactory.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

namespace {

using testobj::maxDistance;

// One row per optimizer type. With capThrows false, reaching the cap is a normal end, and
// capMessage and capCode are not looked at.
struct Case {
    int type;
    const char* name;
    const char* capKey;
    int lowCap;
    bool capThrows;
    const char* capMessage;
    int capCode;
    bool capKeepsStart;    // a failed run leaves the caller's vector at its start value
    int workingVectorSize; // length of the vectors the objective sees, per parameter
};

// GoogleTest prints a parameter through this operator; without it a failure would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

class EveryOptimizer : public ::testing::TestWithParam<Case> {
protected:
    std::unique_ptr<zor::OptimizerI> make() const { return zor::createOptimizer(GetParam().type); }
    std::atomic<bool> cancel{false};
    // Starts at -1 so that the checks for 0, 1 or a positive count pass only if the run writes the
    // counter.
    int iterations = -1;
};

TEST_P(EveryOptimizer, ConvergesOnAQuadraticWithKnownMinimum)
{
    auto optimizer = make();
    testobj::Quadratic f = testobj::standardQuadratic();
    std::vector<double> x{3.0, 1.0, 2.0};
    optimizer->minimize(f, x, &cancel, &iterations);
    EXPECT_LT(maxDistance(x, f.minimum()), 1e-4);
    // The simplex stops at a relative spread of 1e-8 in the values.
    EXPECT_NEAR(f.evaluate(x), 1.5, 5e-8);
    EXPECT_GT(iterations, 0);
}

TEST_P(EveryOptimizer, ConvergesOnRosenbrock)
{
    auto optimizer = make();
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    optimizer->minimize(f, x, &cancel, &iterations);
    // Looser than on the quadratic: along Rosenbrock's curved valley the value hardly changes, so
    // a tiny value still allows a visible distance from (1, 1).
    EXPECT_LT(maxDistance(x, {1.0, 1.0}), 1e-3);
    EXPECT_LT(f.evaluate(x), 1e-6);
}

TEST_P(EveryOptimizer, SignalsTheBeginningAndTheEndOfARun)
{
    auto optimizer = make();
    // Both spies must exist before minimize, since a spy records only what is emitted after its
    // construction.
    QSignalSpy begin(optimizer.get(), &zor::OptimizerI::beginOptimization);
    QSignalSpy end(optimizer.get(), &zor::OptimizerI::endOptimization);
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    optimizer->minimize(f, x, &cancel, &iterations);

    // ASSERT, not EXPECT: the at(0) calls below need a recorded signal.
    ASSERT_EQ(begin.count(), 1);
    EXPECT_EQ(begin.at(0).at(0).toString(), QString::fromLatin1(GetParam().name));
    // The value at the start (-1.2, 1): 100 * (1 - 1.44)^2 + (1 + 1.2)^2 = 19.36 + 4.84 = 24.2.
    EXPECT_DOUBLE_EQ(begin.at(0).at(1).toDouble(), 24.2);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(0).toString(), QString::fromLatin1(GetParam().name));
    EXPECT_DOUBLE_EQ(end.at(0).at(1).toDouble(), f.evaluate(x));
    EXPECT_EQ(end.at(0).at(2).toInt(), iterations);
}

TEST_P(EveryOptimizer, StopsAtItsCap)
{
    const Case& c = GetParam();
    auto optimizer = make();
    optimizer->setParameters({QString::fromLatin1(c.capKey)}, {QString::number(c.lowCap)});
    QSignalSpy end(optimizer.get(), &zor::OptimizerI::endOptimization);
    testobj::Rosenbrock f;
    const std::vector<double> start{-1.2, 1.0};
    std::vector<double> x = start;
    const testobj::Outcome outcome =
        testobj::catchNRError([&] { optimizer->minimize(f, x, &cancel, &iterations); });

    EXPECT_EQ(outcome.threw, c.capThrows);
    if (c.capThrows) {
        EXPECT_EQ(outcome.message, c.capMessage);
        EXPECT_EQ(outcome.code, c.capCode);
        // A run that throws at its cap never reaches the end signal, so a listener must learn of
        // the failure from the exception.
        EXPECT_EQ(end.count(), 0);
    } else {
        EXPECT_EQ(iterations, c.lowCap);
        EXPECT_EQ(end.count(), 1);
    }
    if (c.capKeepsStart) {
        EXPECT_EQ(x, start);
    } else {
        // The vector holds a half-finished result: better than the start, yet still away from (1,
        // 1), which shows that the cap and not convergence ended the run.
        EXPECT_LT(f.evaluate(x), f.evaluate(start));
        EXPECT_GT(maxDistance(x, {1.0, 1.0}), 1e-3);
    }
}

TEST_P(EveryOptimizer, CancelBeforeTheStartReturnsAtOnce)
{
    auto optimizer = make();
    QSignalSpy end(optimizer.get(), &zor::OptimizerI::endOptimization);
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    cancel = true;
    optimizer->minimize(f, x, &cancel, &iterations);

    // Even a run cancelled in advance counts one iteration and sends its end signal with that
    // count.
    EXPECT_EQ(iterations, 1);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(2).toInt(), 1);
    EXPECT_LE(f.evaluations, 10);
    // The simplex returns the best vertex of its first simplex; the others their start point.
    const std::vector<double> expected =
        GetParam().type == 3 ? std::vector<double>{-1.2, 1.1} : std::vector<double>{-1.2, 1.0};
    // The vertex (-1.2, 1.1) wins with 100 * (1.1 - 1.44)^2 + 4.84 = 16.4 against 24.2 at the
    // start.
    EXPECT_EQ(x, expected);
}

TEST_P(EveryOptimizer, CancelDuringARunReturnsSoonWithItsCurrentPoint)
{
    auto optimizer = make();
    QSignalSpy end(optimizer.get(), &zor::OptimizerI::endOptimization);
    testobj::Rosenbrock f;
    // The objective raises the flag itself, so the cancellation falls at a fixed point of the run
    // and does not depend on timing.
    f.cancel = &cancel;
    f.cancelAt = 40;
    std::vector<double> x{-1.2, 1.0};
    optimizer->minimize(f, x, &cancel, &iterations);

    // Shows that the run got as far as the cancellation and did not end before it.
    EXPECT_TRUE(cancel);
    // The flag is not acted on at every evaluation; the 30 extra ones leave room to finish the
    // step in progress.
    EXPECT_LE(f.evaluations, 40 + 30);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(2).toInt(), iterations);
    EXPECT_GT(maxDistance(x, {1.0, 1.0}), 1e-3);
    EXPECT_TRUE(std::isfinite(f.evaluate(x)));
}

// The Fletch optimizer evaluates on a working vector four times the parameter count; an
// objective that read the whole vector would see its scratch values.
TEST_P(EveryOptimizer, ObjectivesReadOnlyTheirLeadingParameters)
{
    auto optimizer = make();
    testobj::Quadratic f = testobj::standardQuadratic();
    std::vector<double> x{3.0, 1.0, 2.0};
    optimizer->minimize(f, x, &cancel, &iterations);
    EXPECT_EQ(f.shortestVector, 3);
    // For three parameters this is 3 * 4 = 12 with Fletch and 3 * 1 = 3 with the others.
    EXPECT_EQ(f.longestVector, 3 * GetParam().workingVectorSize);
    EXPECT_LT(maxDistance(x, f.minimum()), 1e-4);
}

TEST_P(EveryOptimizer, ARunWithoutParametersOnlyReportsTheValue)
{
    auto optimizer = make();
    QSignalSpy end(optimizer.get(), &zor::OptimizerI::endOptimization);
    testobj::Lambda f(0, [](const std::vector<double>&) { return 4.0; });
    std::vector<double> x;
    optimizer->minimize(f, x, &cancel, &iterations);
    EXPECT_TRUE(x.empty());
    // Nothing is iterated, but the counter is still written: 0 replaces the fixture's -1.
    EXPECT_EQ(iterations, 0);
    ASSERT_EQ(end.count(), 1);
    EXPECT_EQ(end.at(0).at(1).toDouble(), 4.0);
}

// Each capKey must match the optimizer's own key letter for letter, maxFuncEvalualtions included.
// An unmatched key is ignored, which would leave the default cap in force and let the run
// converge. Fletch is the one row that ends normally at its cap.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, EveryOptimizer,
    ::testing::Values(Case{0, "Fletch", "maxIterations", 5, false, "", 0, false, 4},
                      Case{1, "Quasi-Newton", "maxIterations", 3, true,
                           "too many iterations in dfpmin", 1, false, 1},
                      Case{2, "Direction Set (Powell's)", "maxIterations", 0, true,
                           "Maximum number of iterations exceeded", 0, true, 1},
                      Case{3, "Simplex", "maxFuncEvalualtions", 20, true,
                           "Maximum number of iterations exceeded", 0, true, 1}),
    [](const ::testing::TestParamInfo<Case>& info) {
        // GoogleTest allows only letters, digits and underscores here, so names such as "Direction
        // Set (Powell's)" cannot serve as test names.
        return std::string(info.param.type == 0   ? "Fletch"
                           : info.param.type == 1 ? "QuasiNewton"
                           : info.param.type == 2 ? "DirectionSet"
                                                  : "Simplex");
    });

} // namespace
