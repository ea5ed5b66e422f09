#include "TagLifeSamples.h"

#include "estimation/taglife/TagLifeFitting.h"
#include "estimation/taglife/VitalityNegLogLikelihood.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "numerics/linalg/NRError.h"
#include "tests/studydb/support/StudyDbTest.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

using sorel::VitalityNegLogLikelihood;
using sorel::VitalitySurvivalFunction;

namespace {

// Ten failure times, not in order.
const QVector<double> tenTimes = {12.0, 25.5, 31.0, 33.25, 36.0, 40.0, 28.0, 30.5, 35.0, 22.0};
const std::vector<double> fixedParameters = {0.03, 0.02, 0.005, 0.1};

// The fits read the optimizer and its ending criterion from the study's settings.
class VitalityFitTest : public StudyDbTest {};

} // namespace

TEST(VitalitySurvivalFunction, NewCurveHasNoVariances)
{
    const VitalitySurvivalFunction curve(0);
    EXPECT_EQ(QStringLiteral("Vitality"), curve.name());
    EXPECT_EQ(QStringList({"r", "s", "k", "u"}), curve.parameterNames());
    EXPECT_EQ(QVector<double>({-1.0, -1.0, -1.0, -1.0}), curve.parameterVariances());
    EXPECT_EQ(QVector<double>({0.0, 0.0, 0.0, 0.0}), curve.parameters());
    EXPECT_EQ(4, curve.covariance().rows);
    EXPECT_EQ(4, curve.covariance().cols);
    EXPECT_EQ(0.0, curve.meanTagLifeStandardError());
}

// Reference values: reference.py (plain Python, math.erfc for the normal distribution).
TEST(VitalitySurvivalFunction, ValuesAtFixedParameters)
{
    VitalitySurvivalFunction curve(0);
    curve.setParameters(0.03, 0.02, 0.005, 0.1);
    const struct {
        double t;
        double expected;
    } cases[] = {{5.0, 0.97530991202832706},
                 {20.0, 0.90335625266271069},
                 {33.0, 0.43143564586555616},
                 {50.0, 0.0013075157051925818}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, curve.value(c.t), 1e-13 * c.expected) << "t = " << c.t;
    EXPECT_LE(curve.value(0.0), 1.0);
    EXPECT_NEAR(0.0, curve.value(400.0), 1e-300);
}

// Values as the curve and its likelihood have always given them, bit for bit (stored results
// depend on them), one time at a time and side by side; the second parameter set has h above
// the largest exponent, the third u = 0.
TEST(VitalitySurvivalFunction, KeepsItsValuesBitForBit)
{
    const double parameters[][4] = {
        {0.03, 0.03, 0.005, 0.25}, {0.5, 0.05, 0.0, 0.3}, {0.02, 0.1, 0.0, 0.0}};
    const double times[] = {0.0, 0.75, 10.0, 33.3, 60.0, 120.0, 400.0};
    const double values[][7] = {
        {0x1.fffb0081f969dp-1, 0x1.fe0d8592b84e9p-1, 0x1.e4910c8a64c4ap-1, 0x1.a1978258a3601p-2,
         0x1.929da20d2be6p-8, 0x1.ff90fff8294c1p-35, 0x0p+0},
        {0x1.ffc7c31fcd43fp-1, 0x1.f5f643d50e2e9p-1, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0},
        {0x1p+0, 0x1p+0, 0x1.fb033e26d7ed5p-1, 0x1.39963ac7d4ca7p-1, 0x1.19a4faf64be68p-2,
         0x1.8cf9b6c8b522p-5, 0x1.8b4a9bf74p-15}};
    VitalitySurvivalFunction curve(0);
    for (int p = 0; p < 3; ++p) {
        const double* q = parameters[p];
        curve.setParameters(q[0], q[1], q[2], q[3]);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(values[p][i], curve.value(times[i])) << p << ", t = " << times[i];
        // Every count from every start.
        for (int i = 0; i < 7; ++i) {
            for (int count = 1; i + count <= 7; ++count) {
                double s[7];
                curve.values(times + i, s, count);
                for (int j = 0; j < count; ++j)
                    EXPECT_EQ(values[p][i + j], s[j]) << p << ", t = " << times[i + j];
            }
        }
    }

    // With ties, without and with truncated tags.
    const QVector<double> sample{55.0, 12.5, 30.0, 30.0, 41.25, 55.0, 55.0, 61.0, 70.5, 88.0, 95.0};
    const double likelihoods[][3] = {
        {0x1.41df7d74f8a7bp+7, 0x1.9e771eff6ffa6p+8, 0x1.212a3f1e6784bp+7},
        {0x1.2e366a68a4247p+7, 0x1.fffffffffffffp+1023, 0x1.16fcfeec1f886p+7}};
    for (int t = 0; t < 2; ++t) {
        const int truncated = t * 3;
        VitalitySurvivalFunction fitted(truncated);
        VitalityNegLogLikelihood likelihood(fitted, sample, truncated);
        for (int p = 0; p < 3; ++p) {
            const double* q = parameters[p];
            EXPECT_EQ(likelihoods[t][p], likelihood.value({q[0], q[1], q[2], q[3]}))
                << truncated << " truncated, parameters " << p;
        }
    }
}

// With s = 0.01 the exponent h is 2400, above the limit where exp(h) is taken in pieces.
TEST(VitalitySurvivalFunction, ValuesWithALargeExponent)
{
    VitalitySurvivalFunction curve(0);
    curve.setParameters(0.03, 0.01, 0.0, 0.1);
    EXPECT_NEAR(0.99999999998757405, curve.value(10.0), 1e-13);
    EXPECT_NEAR(0.80977243737480598, curve.value(30.0), 1e-12);
    EXPECT_NEAR(0.045484473987678964, curve.value(40.0), 1e-13);
}

TEST(VitalitySurvivalFunction, NegativeAccidentRateCountsAsZero)
{
    VitalitySurvivalFunction withZero(0);
    withZero.setParameters(0.03, 0.02, 0.0, 0.1);
    VitalitySurvivalFunction withNegative(0);
    withNegative.setParameters(0.03, 0.02, -0.5, 0.1);
    EXPECT_EQ(withZero.value(30.0), withNegative.value(30.0));
    EXPECT_EQ(0.0, withNegative.parameters()[2]);
}

// Reference values: reference.py. With truncation 2 the eight smallest times are failures and
// the two largest add 2 ln S(35), S at the eighth smallest time.
TEST(VitalityNegLogLikelihood, ValueAtFixedParameters)
{
    VitalitySurvivalFunction curve(0);
    VitalityNegLogLikelihood untruncated(curve, tenTimes, 0);
    EXPECT_NEAR(25.157859345090589, untruncated.value(fixedParameters), 1e-11);
    VitalityNegLogLikelihood truncated(curve, tenTimes, 2);
    EXPECT_NEAR(22.892424296797873, truncated.value(fixedParameters), 1e-11);
    // Evaluating sets the curve's parameters.
    EXPECT_EQ(QVector<double>({0.03, 0.02, 0.005, 0.1}), curve.parameters());
}

TEST(VitalityNegLogLikelihood, UnusablePointsGiveTheLargestDouble)
{
    VitalitySurvivalFunction curve(0);
    const double largest = std::numeric_limits<double>::max();
    // s = 0 and u = 0: S(t) is not a number.
    VitalityNegLogLikelihood likelihood(curve, tenTimes, 0);
    EXPECT_EQ(largest, likelihood.value({0.03, 0.0, 0.005, 0.0}));
    // No failure time left after truncation.
    VitalityNegLogLikelihood allTruncated(curve, tenTimes, 10);
    EXPECT_EQ(largest, allTruncated.value(fixedParameters));
    VitalityNegLogLikelihood beyond(curve, tenTimes, 25);
    EXPECT_EQ(largest, beyond.value(fixedParameters));
}

TEST(VitalityNegLogLikelihood, StartValues)
{
    VitalitySurvivalFunction curve(0);
    VitalityNegLogLikelihood likelihood(curve, tenTimes, 0);
    std::vector<double> start;
    likelihood.startValues(start);
    // Element 5 of the sorted times is 31.
    EXPECT_EQ(std::vector<double>({1.0 / 31.0, 0.1, 0.01, 0.1}), start);
}

// Reference fit: reference.py maximises the same log-likelihood of vitality_sample.txt (70
// times drawn from a vitality process) with its own restarted Nelder-Mead search and finds
// log-likelihood -347.022712316 at r 0.0263466, s 0.0441143, k 0.00862251, u 0.0380925, where
// the mean tag life over [0, largest time] (integrated by parts, Simpson's rule) is 31.4646643.
TEST_F(VitalityFitTest, FitAndStoreReachesTheMaximumLikelihood)
{
    const QVector<double> times = readSample(QStringLiteral("vitality_sample.txt"));
    ASSERT_EQ(70, times.size());
    VitalitySurvivalFunction curve(0);
    curve.fitAndStore(times);

    EXPECT_GE(curve.logLikelihood(), -347.022712316 - 1e-6);
    const QVector<double> p = curve.parameters();
    EXPECT_NEAR(0.0263466216627, p[0], 1e-5 * 0.0263466216627);
    EXPECT_NEAR(0.0441142633784, std::fabs(p[1]), 1e-5 * 0.0441142633784);
    EXPECT_NEAR(0.00862251018454, p[2], 1e-5 * 0.00862251018454);
    EXPECT_NEAR(0.0380924943216, std::fabs(p[3]), 1e-3 * 0.0380924943216);
    EXPECT_NEAR(31.4646643122, curve.meanTagLife(), 1e-6 * 31.4646643122);
    for (double variance : curve.parameterVariances())
        EXPECT_GT(variance, 0.0);
    // Only the non-parametric and Weibull curves mark themselves fitted.
    EXPECT_FALSE(curve.isFitted());

    // No point near the fit does better.
    VitalitySurvivalFunction probe(0);
    VitalityNegLogLikelihood likelihood(probe, times, 0);
    const std::vector<double> fitted(p.begin(), p.end());
    EXPECT_NEAR(-curve.logLikelihood(), likelihood.value(fitted), 1e-9);
    for (double width : {1e-1, 1e-2, 1e-4})
        EXPECT_GE(lowestValueAround(likelihood, fitted, width, 5, 2000),
                  -curve.logLikelihood() - 1e-6)
            << "width " << width;
}

// A bootstrap worker's curve goes on after a refit it was told to give up: the next fit is
// the one a fresh curve makes, bit for bit, and an abandoned fit stops at once.
TEST_F(VitalityFitTest, AFitGivenUpOnLeavesTheNextFitAsAFreshCurveMakesIt)
{
    const QVector<double> times = readSample(QStringLiteral("vitality_sample.txt"));
    const QVector<double> others = times.mid(0, 40);
    VitalitySurvivalFunction fresh(0);
    fresh.fit(others);

    VitalitySurvivalFunction worker(0);
    const std::atomic<bool> abandoned{true};
    {
        const sorel::tagLifeFitting::AbandonScope scope(&abandoned);
        VitalityNegLogLikelihood probe(worker, times, 0);
        std::vector<double> start;
        probe.startValues(start);
        worker.fit(times);
        // Given up before the optimizer moved: the parameters are still the start values.
        EXPECT_EQ(QVector<double>(start.begin(), start.end()), worker.parameters());
    }
    EXPECT_EQ(nullptr, sorel::tagLifeFitting::AbandonScope::flag());
    const bool fitted = worker.fit(others);
    EXPECT_TRUE(fitted);
    EXPECT_EQ(fresh.parameters(), worker.parameters());
    EXPECT_EQ(fresh.logLikelihood(), worker.logLikelihood());
}

TEST_F(VitalityFitTest, FitLeavesVariancesUnsetAndRestoreBringsTheStoredFitBack)
{
    const QVector<double> times = readSample(QStringLiteral("vitality_sample.txt"));
    VitalitySurvivalFunction curve(0);
    curve.fitAndStore(times);
    const QVector<double> stored = curve.parameters();
    const QVector<double> storedVariances = curve.parameterVariances();
    const double storedLogLikelihood = curve.logLikelihood();

    const QVector<double> half = times.mid(0, 35);
    ASSERT_TRUE(curve.fit(half));
    EXPECT_EQ(QVector<double>({-1.0, -1.0, -1.0, -1.0}), curve.parameterVariances());
    EXPECT_NE(stored, curve.parameters());
    EXPECT_TRUE(curve.errorText().isEmpty());

    curve.restore();
    EXPECT_EQ(stored, curve.parameters());
    EXPECT_EQ(storedVariances, curve.parameterVariances());
    EXPECT_EQ(storedLogLikelihood, curve.logLikelihood());
}

TEST_F(VitalityFitTest, CloneIsIndependentOfItsSource)
{
    const QVector<double> times = readSample(QStringLiteral("vitality_sample.txt"));
    VitalitySurvivalFunction curve(1);
    curve.fitAndStore(times);
    const std::unique_ptr<sorel::SurvivalFunction> copy = curve.clone();
    const double before = copy->value(30.0);
    curve.fit(times.mid(0, 35));
    EXPECT_EQ(before, copy->value(30.0));
    EXPECT_EQ(1, copy->truncationCount());
    copy->restore();
    EXPECT_EQ(before, copy->value(30.0));
}

TEST_F(VitalityFitTest, TruncatingEveryTimeIsAnErrorNotACrash)
{
    for (int truncation : {10, 11}) {
        VitalitySurvivalFunction curve(truncation);
        try {
            curve.fitAndStore(tenTimes);
            ADD_FAILURE() << "no error for truncation " << truncation;
        } catch (const NR3::NRError& error) {
            EXPECT_STREQ(sorel::tagLifeFitting::tooFewFailureTimes, error.message);
        }
        EXPECT_THROW(curve.fit(tenTimes), NR3::NRError);
        EXPECT_THROW(curve.fit({}), NR3::NRError);
    }
}

// The ten times hold no accidental failure and no spread of the diffusion: the fit runs s to 0,
// where the Hessian is singular.
TEST_F(VitalityFitTest, FailedCovarianceStep)
{
    VitalitySurvivalFunction curve(0);
    EXPECT_FALSE(curve.fit(tenTimes));
    EXPECT_EQ(QString::fromLatin1(NR3::ErrorText::singularHessian), curve.errorText());
    EXPECT_EQ(QVector<double>({-1.0, -1.0, -1.0, -1.0}), curve.parameterVariances());

    VitalitySurvivalFunction stored(0);
    try {
        stored.fitAndStore(tenTimes);
        ADD_FAILURE() << "no error";
    } catch (const NR3::NRError& error) {
        EXPECT_STREQ(NR3::ErrorText::singularHessian, error.message);
    }
    EXPECT_FALSE(stored.isFitted());
}
