/*
 * Checks how failure times turn into percentages of working tags, data curves and fitted survival
 * curves. A TagLifeCurveSet gets its times through computePercents first; the truncation and the
 * curve type then decide what buildDataCurves, createCurve and buildModelCurves make of them.
 * Results are read back as samples of the Qwt curves. The last tests cover the sampling of a
 * single curve, including inputs that must yield no samples.
 */
#include "panels/taglife/TagLifeCurveKinds.h"
#include "panels/taglife/TagLifeCurveSet.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <gtest/gtest.h>
#include <qwt_symbol.h>

#include <memory>

using sorel::TagLifeCurve;
using sorel::TagLifeCurveSet;

namespace {

QVector<double> xs(const QwtPlotCurve* curve)
{
    QVector<double> out;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        out.append(curve->sample(static_cast<int>(i)).x());
    return out;
}

QVector<double> ys(const QwtPlotCurve* curve)
{
    QVector<double> out;
    for (size_t i = 0; i < curve->dataSize(); ++i)
        out.append(curve->sample(static_cast<int>(i)).y());
    return out;
}

void expectNear(const QVector<double>& actual, const QVector<double>& expected, double tol)
{
    // Equal sizes keep the loop inside both vectors. A failed ASSERT leaves just this helper, and
    // the calling test goes on. A tolerance of 0 asks for exact equality.
    ASSERT_EQ(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "at " << i;
}

} // namespace

TEST(TagLifeCurveSet, PercentagesCountTheTagsStillWorking)
{
    struct Case {
        QVector<double> times;
        QVector<double> remaining;
        QVector<double> percents;
    };
    // Without a failure at time 0, the start counts as one more step: {5, 10} leaves 2 and 1 tags
    // out of 3, so 66.7 and 33.3 percent. With {0, 5, 10} the time 0 itself takes the place of
    // that step at 100 percent.
    const Case cases[] = {
        {{0, 5, 10}, {3, 2, 1}, {100, 200.0 / 3, 100.0 / 3}},
        {{5, 10}, {2, 1}, {200.0 / 3, 100.0 / 3}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        TagLifeCurveSet set(1, QStringLiteral("TL"));
        set.computePercents(c.times);
        expectNear(set.remaining(), c.remaining, 0);
        expectNear(set.percentRemaining(), c.percents, 1e-12);
    }
}

TEST(TagLifeCurveSet, DataCurvesMarkTheTruncatedLastPoints)
{
    TagLifeCurveSet set(1, QStringLiteral("TL"));
    set.computePercents({1, 2, 3, 4, 5});
    // Of the five times the last two are cut, so the truncated curve holds 4 and 5, while the data
    // curve keeps all five.
    set.setTruncation(2);
    set.buildDataCurves();
    ASSERT_TRUE(set.dataCurve() && set.truncatedDataCurve());
    EXPECT_EQ(set.dataCurve()->title().text(), QStringLiteral("Data"));
    EXPECT_EQ(set.dataCurve()->dataSize(), 5u);
    EXPECT_EQ(set.dataCurve()->symbol()->style(), QwtSymbol::Cross);
    EXPECT_EQ(set.truncatedDataCurve()->title().text(), QStringLiteral("Truncated Data"));
    expectNear(xs(set.truncatedDataCurve()), {4, 5}, 0);
    EXPECT_FALSE(set.truncatedDataCurve()->testItemAttribute(QwtPlotItem::Legend));

    // Nothing is marked when no tag is cut, nor when the count, 6, exceeds the five times.
    for (int truncation : {0, 6}) {
        set.setTruncation(truncation);
        set.buildDataCurves();
        EXPECT_EQ(set.truncatedDataCurve()->dataSize(), 0u) << truncation;
    }
    EXPECT_EQ(set.truncatedDataCurve()->symbol(), nullptr);
    set.clearDataCurves();
    EXPECT_EQ(set.dataCurve(), nullptr);
    EXPECT_EQ(set.truncatedDataCurve(), nullptr);
}

TEST(TagLifeCurveSet, FactoryMakesTheKindOfEachCurveType)
{
    TagLifeCurveSet set(1, QStringLiteral("TL"));
    set.computePercents(weibullSample());
    const struct {
        int type;
        const char* title;
        QwtPlotCurve::CurveStyle style;
        const char* function;
    } cases[] = {
        {1, "Tag Life Curve (Non-Parametric)", QwtPlotCurve::Steps, "Nonparametric"},
        {2, "Tag Life Curve (Weibull 2-Parameter)", QwtPlotCurve::Lines, "Weibull2"},
        {3, "Tag Life Curve (Weibull 3-Parameter)", QwtPlotCurve::Lines, "Weibull3"},
        {4, "Tag Life Curve (Vitality)", QwtPlotCurve::Lines, "Vitality"},
    };
    for (const auto& c : cases) {
        // Types 1 to 3 are fitted to the Weibull sample and type 4 to the vitality sample; the
        // percentages are recomputed each time, as createCurve works on the set's current times.
        set.computePercents(c.type == 4 ? vitalitySample() : weibullSample());
        // createCurve hands over ownership, hence the unique_ptr.
        std::unique_ptr<TagLifeCurve> curve(set.createCurve(c.type));
        ASSERT_TRUE(curve) << c.type;
        EXPECT_EQ(curve->title().text(), QString::fromLatin1(c.title));
        EXPECT_EQ(curve->style(), c.style);
        EXPECT_TRUE(curve->testCurveAttribute(QwtPlotCurve::Inverted));
        EXPECT_EQ(curve->pen().color(), QColor(Qt::red));
        ASSERT_TRUE(curve->survivalFunction());
        EXPECT_EQ(curve->survivalFunction()->name(), QString::fromLatin1(c.function));
        EXPECT_TRUE(curve->survivalFunction()->isFitted());
    }
    // Types outside 1 to 4 give null, and 0 stands for no curve.
    EXPECT_EQ(set.createCurve(0), nullptr);
    EXPECT_EQ(set.createCurve(5), nullptr);
}

TEST(TagLifeCurveSet, ModelCurvesAreThreeIndependentFits)
{
    TagLifeCurveSet set(1, QStringLiteral("TL"));
    set.computePercents(weibullSample());
    EXPECT_EQ(set.curveAt(1), nullptr);
    set.setCurveType(2);
    ASSERT_TRUE(set.buildModelCurves());
    // A Qwt item can be attached to one plot at a time, so showing the fit in several plots takes
    // separate curves. Each has its own survival function.
    EXPECT_EQ(set.curveCount(), 3);
    // Index 3 yields the first curve again although the count is 3; index 4 yields null.
    EXPECT_EQ(set.curveAt(3), set.curveAt(0));
    EXPECT_NE(set.curveAt(1)->survivalFunction(), set.curveAt(0)->survivalFunction());
    EXPECT_EQ(set.curveAt(4), nullptr);
    EXPECT_TRUE(set.curvesAreCurrent());
    set.setTruncation(3);
    // A changed truncation makes the curves stale but does not refit them; that takes another
    // buildModelCurves.
    EXPECT_FALSE(set.curvesAreCurrent());
    set.setCurveType(0);
    EXPECT_FALSE(set.buildModelCurves());
    // A build for type 0 reports failure and also drops the three curves from the earlier build.
    EXPECT_EQ(set.curveCount(), 0);
}

TEST(TagLifeCurveSet, AFailedFitGivesNoCurve)
{
    TagLifeCurveSet set(1, QStringLiteral("TL"));
    set.computePercents({});
    set.setCurveType(2);
    EXPECT_EQ(set.createCurve(2), nullptr);
    EXPECT_FALSE(set.buildModelCurves());
}

TEST(TagLifeCurve, ParametricCurvesAreSampledUpToTheLastKeptTime)
{
    const QVector<double> times = weibullSample();
    TagLifeCurveSet set(1, QStringLiteral("TL"));
    set.computePercents(times);
    set.setTruncation(2);
    std::unique_ptr<TagLifeCurve> curve(set.createCurve(2));
    ASSERT_TRUE(curve);
    const QVector<double> x = xs(curve.get());
    // The step is one hundredth of the last kept time. With 101 samples the curve ends on that
    // time, with 100 one step before it, and neither goes past it. With two tags cut, the last
    // kept time has index size - 3.
    ASSERT_TRUE(x.size() == 100 || x.size() == 101) << x.size();
    EXPECT_EQ(x.first(), 0);
    EXPECT_LE(x.last(), times[times.size() - 3]);
    EXPECT_NEAR(x[1], times[times.size() - 3] / 100, 1e-12);
    const QVector<double> y = ys(curve.get());
    // The curve is drawn in percent while the survival function returns a fraction, hence the
    // factor 100.
    EXPECT_NEAR(y[10], 100 * curve->survivalFunction()->value(x[10]), 1e-9);
}

TEST(TagLifeCurve, SamplingNeverReadsOutsideTheFailureTimes)
{
    const QVector<double> times = weibullSample();
    sorel::Weibull2ParamTagLifeCurve curve;
    // Fitted first, so that an empty curve below results from the sampling arguments and not from
    // a missing fit.
    curve.fit(times, 0);
    const int n = times.size();
    const struct {
        QVector<double> times;
        int truncation;
        int steps;
    } cases[] = {
        {times, n, 100},     // no time kept
        {times, n + 4, 100}, // truncation past the times
        {times, -1, 100},    // a negative count
        {{}, 0, 100},        // no times
        {{0, 0, 0}, 0, 100}, // last kept time 0: a step of 0
        {times, 0, 0},       // no sampling steps
    };
    for (const auto& c : cases) {
        curve.setSampleSteps(c.steps);
        curve.computeSamples(c.times, {}, c.truncation);
        EXPECT_EQ(curve.dataSize(), 0u) << c.times.size() << " " << c.truncation;
    }
}

TEST(TagLifeCurve, NonParametricStepsStartAtFullSurvival)
{
    TagLifeCurveSet set(1, QStringLiteral("TL"));
    set.computePercents({5, 10});
    std::unique_ptr<TagLifeCurve> curve(set.createCurve(1));
    ASSERT_TRUE(curve);
    // No tag failed at 0, so a point (0, 100) is put in front of the two times. The second half
    // starts from times that already include 0 and must not get that point twice.
    expectNear(xs(curve.get()), {0, 5, 10}, 0);
    expectNear(ys(curve.get()), {100, 200.0 / 3, 100.0 / 3}, 1e-12);

    set.computePercents({0, 5, 10});
    curve.reset(set.createCurve(1));
    expectNear(xs(curve.get()), {0, 5, 10}, 0);
}
