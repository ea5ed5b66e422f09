#include "TagLifeSamples.h"

#include "estimation/taglife/TagLifeFitting.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"
#include "estimation/taglife/Weibull3ParamSurvivalFunction.h"
#include "estimation/taglife/WeibullFit.h"
#include "estimation/taglife/WeibullMeanTagLife.h"
#include "estimation/taglife/WeibullNegLogLikelihood.h"
#include "numerics/linalg/NRError.h"
#include "tests/studydb/support/StudyDbTest.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace sorel;

// The fixed expected values come from tests/data/estimation/taglife/reference.py, a plain Python
// program (math module only) written apart from the code under test: run from its folder, it
// draws weibull_sample.txt again (the same bytes) and prints each value quoted below on the line
// named beside it. The few it does not print are worked out beside their test.

namespace {

const QVector<double> tenTimes = {12.0, 25.5, 31.0, 33.25, 36.0, 40.0, 28.0, 30.5, 35.0, 22.0};

class WeibullFitTest : public StudyDbTest {};

} // namespace

TEST(WeibullSurvivalFunction, NamesAndStartState)
{
    const Weibull3ParamSurvivalFunction three(0);
    const Weibull2ParamSurvivalFunction two(0);
    EXPECT_EQ(QStringLiteral("Weibull3"), three.name());
    EXPECT_EQ(QStringLiteral("Weibull2"), two.name());
    EXPECT_EQ(QStringList({"shape", "scale", "displacement"}), three.parameterNames());
    EXPECT_EQ(QStringList({"shape", "scale"}), two.parameterNames());
    EXPECT_EQ(QVector<double>({-1.0, -1.0, -1.0}), three.parameterVariances());
    EXPECT_EQ(QVector<double>({-1.0, -1.0}), two.parameterVariances());
    EXPECT_EQ(-1.0, two.meanTagLifeStandardError());
    EXPECT_EQ(0, three.covariance().rows);
}

// By hand: exp(-((t - g) / b)^a) with a = 2, b = 10, g = 5.
TEST(WeibullSurvivalFunction, Values)
{
    Weibull3ParamSurvivalFunction three(0);
    three.setParameters(2.0, 10.0, 5.0);
    EXPECT_EQ(1.0, three.value(5.0));
    EXPECT_EQ(1.0, three.value(2.0));
    EXPECT_DOUBLE_EQ(std::exp(-1.0), three.value(15.0));
    EXPECT_DOUBLE_EQ(std::exp(-4.0), three.value(25.0));
    EXPECT_DOUBLE_EQ(std::exp(-0.25), three.value(10.0));

    Weibull2ParamSurvivalFunction two(0);
    two.setParameters(1.5, 40.0, 0.0);
    EXPECT_EQ(1.0, two.value(0.0));
    EXPECT_DOUBLE_EQ(std::exp(-1.0), two.value(40.0));
    EXPECT_DOUBLE_EQ(std::exp(-std::pow(0.5, 1.5)), two.value(20.0));
}

// On t_k = 10 (-ln(1 - k / (N + 1)))^(1/2) the probability plot is the straight line of shape
// 2 and scale 10.
TEST(WeibullSurvivalFunction, TwoParameterStartValuesOfAnExactProbabilityPlot)
{
    const int n = 25;
    QVector<double> times;
    for (int k = n; k >= 1; --k)
        times.append(10.0 * std::sqrt(-std::log(1.0 - k / (n + 1.0))));
    std::vector<double> start;
    Weibull2ParamSurvivalFunction(0).startValues(start, times);
    ASSERT_EQ(2u, start.size());
    EXPECT_NEAR(2.0, start[0], 1e-12);
    EXPECT_NEAR(10.0, start[1], 1e-11);
}

// reference.py's "weibull3 start values of the ten times" (weibull3_start: its own least-squares
// line through the probability plot, displacement from the mean and the gamma function).
TEST(WeibullSurvivalFunction, ThreeParameterStartValues)
{
    std::vector<double> start;
    Weibull3ParamSurvivalFunction(0).startValues(start, tenTimes);
    ASSERT_EQ(3u, start.size());
    EXPECT_NEAR(2.6532294093779525, start[0], 1e-12);
    EXPECT_NEAR(33.053274327319222, start[1], 1e-10);
    EXPECT_NEAR(0.55983247946653591, start[2], 1e-11);
}

// For these times the probability-plot displacement (18.49) lies above the smallest time, 10, so
// the reduced times would have no logarithm; the start takes half the smallest time. Shape and
// scale: reference.py's probability_plot (x = ln(t - 5), y = ln(-ln(1 - k / 9))) of the times
// minus 5. These and the 18.49 as python3 prints them in its folder, main not run:
//   exec(open('reference.py').read().replace('\nmain()', ''))
//   s = [10, 10.5, 11, 11.5, 12, 50, 100, 200]
//   print(probability_plot([t - 5 for t in s]))  # 0.549368224532388, 40.4945583045353
//   a0, b0 = probability_plot(s); print(b0 * math.exp(math.lgamma(1 + 1 / a0)) - sum(s) / len(s))
TEST(WeibullSurvivalFunction, ThreeParameterStartOfASkewedSampleStaysBelowTheSmallestTime)
{
    const QVector<double> skewed{10.0, 10.5, 11.0, 11.5, 12.0, 50.0, 100.0, 200.0};
    std::vector<double> start;
    Weibull3ParamSurvivalFunction(0).startValues(start, skewed);
    ASSERT_EQ(3u, start.size());
    EXPECT_EQ(5.0, start[2]);
    EXPECT_NEAR(0.549368224532388, start[0], 1e-12);
    EXPECT_NEAR(40.4945583045353, start[1], 1e-10);

    // The fit starts from a point of finite likelihood.
    const double atStart =
        Weibull3ParamSurvivalFunction(0).createNegLogLikelihood(skewed, 0)->value(start);
    EXPECT_TRUE(std::isfinite(atStart));
    EXPECT_LT(atStart, 1e300);
}

// reference.py's "weibull3 nll of the ten times a=2.2 b=20 g=5" (c=0 and c=2) and "weibull2 nll
// of the ten times a=0.8 b=30" (weibull_nll). Truncation 2: eight density terms and twice the
// survival term at the eighth smallest time, 35. Shape 0.8 drops the (a - 1) ln(t - g) terms.
TEST(WeibullNegLogLikelihood, ValuesAtFixedParameters)
{
    Weibull3ParamNegLogLikelihood untruncated(tenTimes, 0);
    EXPECT_NEAR(37.953189836568065, untruncated.value({2.2, 20.0, 5.0}), 1e-11);
    EXPECT_EQ(0.0, untruncated.truncationTime());
    Weibull3ParamNegLogLikelihood truncated(tenTimes, 2);
    EXPECT_NEAR(33.568439432199447, truncated.value({2.2, 20.0, 5.0}), 1e-11);
    EXPECT_EQ(35.0, truncated.truncationTime());
    Weibull2ParamNegLogLikelihood lowShape(tenTimes, 0);
    EXPECT_NEAR(39.198828694330949, lowShape.value({0.8, 30.0}), 1e-11);
    // The 2-parameter kind reads no displacement, even from a longer vector.
    EXPECT_EQ(lowShape.value({0.8, 30.0}), lowShape.value({0.8, 30.0, 7.0}));
}

TEST(WeibullNegLogLikelihood, UnusablePointsGiveTheLargestDouble)
{
    const double largest = std::numeric_limits<double>::max();
    Weibull3ParamNegLogLikelihood likelihood(tenTimes, 0);
    // A time at or below the displacement, whatever the shape.
    EXPECT_EQ(largest, likelihood.value({2.2, 20.0, 12.0}));
    EXPECT_EQ(largest, likelihood.value({1.0, 20.0, 13.0}));
    EXPECT_EQ(largest, likelihood.value({0.7, 20.0, 12.0}));
    EXPECT_EQ(largest, likelihood.value({-1.0, 20.0, 0.0}));
    EXPECT_EQ(largest, likelihood.value({2.0, -3.0, 0.0}));
    Weibull2ParamNegLogLikelihood allTruncated(tenTimes, 10);
    EXPECT_EQ(largest, allTruncated.value({2.0, 30.0}));
}

// reference.py's "weibull mean a=2.5 b=60 g=3" and "weibull mean a=2.5 b=60 g=0 (2-param)": the
// mean b Gamma(1 + 1/a) + g and its delta-method error, with math.lgamma and a digamma of its
// own (recurrence and asymptotic series).
TEST(WeibullMeanTagLife, MeanAndDeltaMethodStandardError)
{
    WeibullFit fit;
    fit.shape = 2.5;
    fit.scale = 60.0;
    fit.displacement = 3.0;
    fit.shapeVariance = 0.04;
    fit.scaleVariance = 9.0;
    fit.displacementVariance = 0.25;
    fit.shapeScaleCovariance = 0.1;
    fit.shapeDisplacementCovariance = -0.02;
    fit.scaleDisplacementCovariance = 0.3;
    WeibullMeanTagLife mean = weibullMeanTagLife(fit);
    EXPECT_NEAR(56.235829050184542, mean.mean, 1e-11);
    EXPECT_NEAR(2.8196268138577958, mean.standardError, 1e-12);

    fit.displacement = 0.0;
    fit.displacementVariance = 0.0;
    fit.shapeDisplacementCovariance = 0.0;
    fit.scaleDisplacementCovariance = 0.0;
    mean = weibullMeanTagLife(fit);
    EXPECT_NEAR(53.235829050184542, mean.mean, 1e-11);
    EXPECT_NEAR(2.6812033426250812, mean.standardError, 1e-12);
}

TEST(WeibullMeanTagLife, MathErrorsBecomeNumericalErrors)
{
    try {
        checkedDigamma(1e-320);
        ADD_FAILURE() << "no overflow";
    } catch (const NR3::NRError& error) {
        EXPECT_NE(nullptr, std::strstr(error.message, "numeric overflow")) << error.message;
        EXPECT_EQ(1, error.code);
    }
    EXPECT_THROW(checkedDigamma(0.0), NR3::NRError);
    EXPECT_THROW(checkedDigamma(-2.0), NR3::NRError);

    WeibullFit fit;
    fit.shape = -0.5; // 1 + 1/a = -1
    fit.scale = 10.0;
    try {
        weibullMeanTagLife(fit);
        ADD_FAILURE() << "no error";
    } catch (const NR3::NRError& error) {
        EXPECT_STREQ("bad arg in gammln", error.message);
    }
}

// Reference fit: reference.py's "weibull2 fit of weibull_sample" and "weibull2 fit, truncation
// 3" maximise the same log-likelihood of weibull_sample.txt (80 times drawn from a Weibull of
// shape 2.5 and scale 60) with its own restarted Nelder-Mead search: shape 2.26733622086, scale
// 60.5118903544, log-likelihood -368.816432953; with the three largest times truncated shape
// 2.20593264326, scale 60.8524560208, log-likelihood -359.73951385.
TEST_F(WeibullFitTest, TwoParameterFitReachesTheMaximumLikelihood)
{
    const QVector<double> times = readSample(QStringLiteral("weibull_sample.txt"));
    ASSERT_EQ(80, times.size());
    const struct {
        int truncation;
        double shape;
        double scale;
        double logLikelihood;
    } cases[] = {{0, 2.26733622086, 60.5118903544, -368.816432953},
                 {3, 2.20593264326, 60.8524560208, -359.73951385}};
    for (const auto& c : cases) {
        Weibull2ParamSurvivalFunction curve(c.truncation);
        curve.fitAndStore(times);
        EXPECT_TRUE(curve.isFitted());
        EXPECT_TRUE(curve.fitSucceeded());
        EXPECT_GE(curve.logLikelihood(), c.logLikelihood - 1e-6);
        EXPECT_NEAR(c.shape, curve.parameters()[0], 1e-5 * c.shape);
        EXPECT_NEAR(c.scale, curve.parameters()[1], 1e-6 * c.scale);
        EXPECT_EQ(80.0, curve.timeCount());

        Weibull2ParamNegLogLikelihood likelihood(times, c.truncation);
        const std::vector<double> fitted = {curve.parameters()[0], curve.parameters()[1]};
        EXPECT_NEAR(-curve.logLikelihood(), likelihood.value(fitted), 1e-9);
        for (double width : {1e-1, 1e-2, 1e-4})
            EXPECT_GE(lowestValueAround(likelihood, fitted, width, 41, 2000),
                      -curve.logLikelihood() - 1e-6)
                << "width " << width << ", truncation " << c.truncation;
    }
}

TEST_F(WeibullFitTest, TwoParameterFitHasNoDisplacementTerms)
{
    const QVector<double> times = readSample(QStringLiteral("weibull_sample.txt"));
    Weibull2ParamSurvivalFunction curve(0);
    curve.fitAndStore(times);
    const WeibullFit& fit = curve.currentFit();
    EXPECT_EQ(0.0, fit.displacement);
    EXPECT_EQ(0.0, fit.displacementVariance);
    EXPECT_EQ(0.0, fit.shapeDisplacementCovariance);
    EXPECT_EQ(0.0, fit.scaleDisplacementCovariance);
    EXPECT_GT(fit.shapeVariance, 0.0);
    EXPECT_GT(fit.scaleVariance, 0.0);
    // The mean tag life and its error follow from the fit's own variances.
    const WeibullMeanTagLife expected = weibullMeanTagLife(fit);
    EXPECT_EQ(expected.mean, curve.meanTagLife());
    EXPECT_EQ(expected.standardError, curve.meanTagLifeStandardError());
    // b Gamma(1 + 1/a) at reference.py's fit: python3 -c "import math;
    // print(60.5118903544 * math.gamma(1 + 1 / 2.26733622086))" gives 53.6006 (the sample mean
    // is 53.51).
    EXPECT_NEAR(53.6006, curve.meanTagLife(), 1e-3);
}

TEST_F(WeibullFitTest, ThreeParameterFitIsAtLeastAsLikelyAsTheTwoParameterFit)
{
    const QVector<double> times = readSample(QStringLiteral("weibull_sample.txt"));
    Weibull2ParamSurvivalFunction two(0);
    two.fitAndStore(times);
    Weibull3ParamSurvivalFunction three(0);
    three.fitAndStore(times);
    EXPECT_GE(three.logLikelihood(), two.logLikelihood() - 1e-6);
    EXPECT_LT(three.parameters()[2], *std::min_element(times.begin(), times.end()));
    for (double variance : three.parameterVariances())
        EXPECT_GT(variance, 0.0);
}

TEST_F(WeibullFitTest, RestoreBringsBackTheStoredFitButNotTheCovariances)
{
    const QVector<double> times = readSample(QStringLiteral("weibull_sample.txt"));
    Weibull2ParamSurvivalFunction curve(0);
    curve.fitAndStore(times);
    const QVector<double> stored = curve.parameters();
    const QVector<double> storedVariances = curve.parameterVariances();
    const double storedLogLikelihood = curve.logLikelihood();

    ASSERT_TRUE(curve.fit(times.mid(0, 40)));
    const double bootstrapCovariance = curve.currentFit().shapeScaleCovariance;
    EXPECT_NE(stored, curve.parameters());

    curve.restore();
    EXPECT_EQ(stored, curve.parameters());
    EXPECT_EQ(storedVariances, curve.parameterVariances());
    EXPECT_EQ(storedLogLikelihood, curve.logLikelihood());
    EXPECT_EQ(bootstrapCovariance, curve.currentFit().shapeScaleCovariance);
}

TEST_F(WeibullFitTest, TruncatingEveryTimeIsAnErrorNotACrash)
{
    Weibull2ParamSurvivalFunction two(10);
    Weibull3ParamSurvivalFunction three(12);
    for (WeibullSurvivalFunction* curve : {static_cast<WeibullSurvivalFunction*>(&two),
                                           static_cast<WeibullSurvivalFunction*>(&three)}) {
        try {
            curve->fitAndStore(tenTimes);
            ADD_FAILURE() << "no error for " << curve->name().toStdString();
        } catch (const NR3::NRError& error) {
            EXPECT_STREQ(tagLifeFitting::tooFewFailureTimes, error.message);
        }
        EXPECT_THROW(curve->fit(tenTimes), NR3::NRError);
        EXPECT_FALSE(curve->isFitted());
    }
}

// Samples without spread leave the probability plot without a slope; the fit fails with an
// optimizer error rather than a crash.
TEST_F(WeibullFitTest, DegenerateSamplesAreErrors)
{
    for (const QVector<double>& times :
         {QVector<double>({5.0, 5.0, 5.0, 5.0}), QVector<double>({5.0})}) {
        Weibull2ParamSurvivalFunction curve(0);
        EXPECT_THROW(curve.fit(times), NR3::NRError);
        EXPECT_THROW(curve.fitAndStore(times), NR3::NRError);
    }
}
