/*
 * Checks the loop that runs an optimizer, then runs it again from its own result until two
 * successive ending values agree within a criterion. Some tests use the real Fletch optimizer,
 * while others use a stub that moves the parameters by a fixed step and can throw or cancel on a
 * chosen run. The optimizer's begin and end signals become the status lines that the tests
 * collect. Parameters are updated in place, so each run continues where the last one ended. The
 * loop also ends on cancellation, on an optimizer error or at a fixed cap.
 */
#include "TestObjectives.h"

#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/FletchOptimizer.h"
#include "numerics/optimize/OptimizerI.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString reestimating = QStringLiteral("Re-estimating using previous estimates as seeds...");

QStringList messages(const QSignalSpy& spy)
{
    QStringList texts;
    for (const QList<QVariant>& arguments : spy)
        texts << arguments.at(0).toString();
    return texts;
}

// Moves every parameter by a fixed step per run, or throws, so that the re-fitting loop can be
// watched on its own.
class SteppingOptimizer : public zor::OptimizerI {
public:
    void minimize(zor::Func& func, std::vector<double>& parameters, const std::atomic<bool>* cancel,
                  int* iterations) override
    {
        emit beginOptimization(name(), func.value(parameters));
        ++runs;
        // runs is already at least 1 here, so the default 0 never matches. Throwing before the
        // parameters move leaves them as the previous run left them.
        if (runs == throwOnRun)
            throw NR3::NRError(NR3::ErrorText::tooManyIterationsDfpmin, 1);
        for (double& p : parameters)
            p += step;
        // The flag is raised after the step, so a cancelled run still delivers its moved
        // parameters. Setting cancelOnRun requires flag to be set too, since it is dereferenced
        // here.
        if (runs == cancelOnRun)
            flag->store(true);
        *iterations = runs;
        (void)cancel;
        emit endOptimization(name(), func.value(parameters), *iterations);
    }
    QString name() const override { return QStringLiteral("Stepping"); }
    int type() const override { return 9; }
    void restoreDefaults() override {}
    QStringList parameterNames() const override { return {}; }
    QStringList parameterValues() const override { return {}; }
    void setParameters(const QStringList&, const QStringList&) override {}

    double step = 1.0;
    int runs = 0;
    int throwOnRun = 0;
    int cancelOnRun = 0;
    std::atomic<bool>* flag = nullptr;
};

class EstimatorTest : public ::testing::Test {
protected:
    std::atomic<bool> cancel{false};
};

TEST_F(EstimatorTest, StatusLinesNameTheOptimizerWithTwelveDigitsAndTheCount)
{
    zor::FletchOptimizer fletch;
    zor::Estimator estimator(fletch, 1e-4);
    QSignalSpy status(&estimator, &zor::Estimator::statusMessage);
    // A constant objective makes the first two ending values equal, so exactly one re-fit follows.
    // Twelve significant digits of the value give 1234.56789012.
    testobj::Lambda f(2, [](const std::vector<double>&) { return 1234.567890123456; });
    std::vector<double> x{1.0, 2.0};
    estimator.estimate(f, x, &cancel);

    const QString begin = QStringLiteral("Fletch, beginning function value: 1234.56789012");
    const QString end =
        QStringLiteral("Fletch, ending function value: 1234.56789012, number of iterations: 2");
    EXPECT_EQ(messages(status), (QStringList{begin, end, reestimating, begin, end}));
}

TEST_F(EstimatorTest, RefitsUntilTwoRunsAgreeWithinTheCriterion)
{
    SteppingOptimizer optimizer;
    optimizer.step = 0.0;
    zor::Estimator estimator(optimizer, 0.0);
    testobj::Quadratic f = testobj::standardQuadratic();
    std::vector<double> x{3.0, 1.0, 2.0};
    estimator.estimate(f, x, &cancel);
    // A re-fit is needed even when nothing moves, because agreement takes two ending values. Their
    // difference of 0 meets a criterion of 0, so the limit itself counts as agreement.
    EXPECT_EQ(optimizer.runs, 2);

    // Steps of 1 change x^2 by more than 0.5 until ...: |(k+1)^2 - k^2| = 2k + 1.
    SteppingOptimizer walking;
    walking.step = -1.0;
    // The criterion applies to function values, not parameters: the parameter moves by only 1 per
    // run, which would already satisfy 3.5 on the second run.
    zor::Estimator walker(walking, 3.5);
    testobj::Lambda g(1, [](const std::vector<double>& p) { return p[0] * p[0]; });
    std::vector<double> y{5.0};
    walker.estimate(g, y, &cancel);
    // 4, 3, 2, 1: differences 7, 5, 3 -> the third re-fit agrees.
    EXPECT_EQ(walking.runs, 4);
    EXPECT_EQ(y[0], 1.0);
}

TEST_F(EstimatorTest, ACriterionOfZeroRefitsUntilTheValuesAreEqual)
{
    zor::FletchOptimizer fletch;
    zor::Estimator estimator(fletch, 0.0);
    QSignalSpy status(&estimator, &zor::Estimator::statusMessage);
    testobj::Rosenbrock f;
    std::vector<double> x{-1.2, 1.0};
    // The two start values differ, so the final equality can only come from values reported by the
    // optimizer.
    double last = 0.0;
    double beforeLast = -1.0;
    // The handler holds references to local variables, which stay alive throughout the call of
    // estimate below.
    QObject::connect(&fletch, &zor::OptimizerI::endOptimization,
                     [&](const QString&, double value, int) {
                         beforeLast = last;
                         last = value;
                     });
    estimator.estimate(f, x, &cancel);
    EXPECT_GE(messages(status).count(reestimating), 1);
    EXPECT_EQ(last, beforeLast);
}

TEST_F(EstimatorTest, ACancelDuringTheFirstRunReturnsWithoutRefitting)
{
    SteppingOptimizer optimizer;
    optimizer.cancelOnRun = 1;
    optimizer.flag = &cancel;
    zor::Estimator estimator(optimizer, 1e-4);
    QSignalSpy status(&estimator, &zor::Estimator::statusMessage);
    testobj::Lambda f(1, [](const std::vector<double>& p) { return p[0]; });
    std::vector<double> x{0.0};
    estimator.estimate(f, x, &cancel);
    EXPECT_EQ(optimizer.runs, 1);
    EXPECT_FALSE(messages(status).contains(reestimating));

    SteppingOptimizer second;
    // Each run changes the value by 1, far above the criterion, so only the cancel in the third
    // run can end this loop.
    second.cancelOnRun = 3;
    second.flag = &cancel;
    // The first half of the test left the shared flag set.
    cancel = false;
    zor::Estimator again(second, 1e-4);
    again.estimate(f, x, &cancel);
    EXPECT_EQ(second.runs, 3);
}

TEST_F(EstimatorTest, OptimizerErrorsPassThrough)
{
    SteppingOptimizer optimizer;
    optimizer.throwOnRun = 2;
    zor::Estimator estimator(optimizer, 1e-4);
    testobj::Lambda f(1, [](const std::vector<double>& p) { return p[0]; });
    std::vector<double> x{0.0};
    const testobj::Outcome outcome =
        testobj::catchNRError([&] { estimator.estimate(f, x, &cancel); });
    EXPECT_EQ(outcome.message, "too many iterations in dfpmin");
    // The first run moved the parameter from 0 to 1 and the second threw before its step, so the
    // last completed estimate is kept.
    EXPECT_EQ(x[0], 1.0);
}

// Without a cap an objective whose minimum keeps moving would be re-fitted for ever.
TEST_F(EstimatorTest, EstimatesThatNeverSettleAreAnError)
{
    SteppingOptimizer optimizer;
    zor::Estimator estimator(optimizer, 1e-4);
    testobj::Lambda f(1, [](const std::vector<double>& p) { return p[0]; });
    std::vector<double> x{0.0};
    const testobj::Outcome outcome =
        testobj::catchNRError([&] { estimator.estimate(f, x, &cancel); });
    EXPECT_EQ(outcome.message, "Estimates not stable after 100 re-estimations");
    EXPECT_EQ(outcome.code, 1);
    // The first fit is not a re-estimation and comes on top of the cap.
    EXPECT_EQ(optimizer.runs, 1 + zor::Estimator::maxReestimations);
}

} // namespace
