#include "estimation/taglife/SurvivalMemo.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"

#include <gtest/gtest.h>

#include <QVector>

#include <cmath>

using sorel::SurvivalMemo;
using sorel::VitalitySurvivalFunction;

namespace {

// 3,000 times of 700 distinct values, more than the table first holds, each repeated.
QVector<double> repeatedTimes()
{
    QVector<double> times;
    for (int i = 0; i < 3000; ++i)
        times.append(1.0 + (i * 37 % 700) * 0.125);
    return times;
}

} // namespace

// Whether a value comes from value() or from evaluate(), and whatever the table held before
// (values of another fit, cleared), it is the curve's own value bit for bit.
TEST(SurvivalMemo, GivesTheCurvesValuesHoweverTheyWereEvaluated)
{
    VitalitySurvivalFunction curve(0);
    curve.setParameters(0.03, 0.03, 0.005, 0.25);
    SurvivalMemo memo(curve);
    const QVector<double> times = repeatedTimes();
    EXPECT_EQ(curve.value(0.5), memo.value(0.5));
    memo.evaluate(times.constData(), times.size());
    for (double t : times)
        ASSERT_EQ(curve.value(t), memo.value(t)) << t;

    curve.setParameters(0.05, 0.02, 0.001, 0.1);
    memo.clear();
    for (int i = 0; i < times.size(); i += 2)
        memo.value(times[i]);
    memo.evaluate(times.constData(), times.size());
    for (double t : times)
        ASSERT_EQ(curve.value(t), memo.value(t)) << t;
    EXPECT_EQ(curve.value(0.5), memo.value(0.5));
}
