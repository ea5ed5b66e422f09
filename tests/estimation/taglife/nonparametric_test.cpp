/*
 * Checks an empirical survival curve on samples small enough to work out by hand. After a fit,
 * value(t) is the share of the failure times at or after t, and the mean and its standard error
 * come from the same sample. fitAndStore also keeps its sample, so that restore can undo later
 * calls of fit, while a clone is untouched by them.
 */
#include "estimation/taglife/NonParametricSurvivalFunction.h"

#include <gtest/gtest.h>

#include <cmath>

using sorel::NonParametricSurvivalFunction;

namespace {

// Times 1, 2, 2, 4, given out of order: the curve sorts them.
NonParametricSurvivalFunction fittedExample()
{
    NonParametricSurvivalFunction curve(0);
    EXPECT_TRUE(curve.fit({4.0, 2.0, 1.0, 2.0}));
    return curve;
}

} // namespace

TEST(NonParametricSurvivalFunction, StepsDownAtEachFailureTime)
{
    const NonParametricSurvivalFunction curve = fittedExample();
    // A failure time still counts its own failures as alive: at 2.0 three of the four times are at
    // or after t, giving 0.75. Just past it both tied times drop out together, leaving 0.25.
    const struct {
        double t;
        double expected;
    } cases[] = {{0.5, 1.0},  {1.0, 1.0},  {1.5, 0.75}, {2.0, 0.75},
                 {3.0, 0.25}, {4.0, 0.25}, {4.5, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, curve.value(c.t)) << "t = " << c.t;
}

TEST(NonParametricSurvivalFunction, MeanAndStandardErrorOfTheSample)
{
    const NonParametricSurvivalFunction curve = fittedExample();
    // Sample variance of 1, 2, 2, 4 with divisor 3: (1.5625 + 0.0625 * 2 + 3.0625) / 3.
    EXPECT_DOUBLE_EQ(2.25, curve.meanTagLife());
    EXPECT_NEAR(std::sqrt(4.75 / 3.0 / 4.0), curve.meanTagLifeStandardError(), 1e-15);
    EXPECT_TRUE(curve.isFitted());
    EXPECT_EQ(0.0, curve.logLikelihood());
}

TEST(NonParametricSurvivalFunction, HasNoParametersAndIgnoresTruncation)
{
    // The truncation count of 3 is only reported back: value(1.5) stays 3 / 4, as in a curve made
    // with 0.
    NonParametricSurvivalFunction curve(3);
    curve.fitAndStore({4.0, 2.0, 1.0, 2.0});
    EXPECT_EQ(QStringLiteral("Nonparametric"), curve.name());
    EXPECT_TRUE(curve.parameterNames().isEmpty());
    EXPECT_TRUE(curve.parameters().isEmpty());
    EXPECT_TRUE(curve.parameterVariances().isEmpty());
    EXPECT_EQ(0, curve.covariance().rows);
    EXPECT_DOUBLE_EQ(0.75, curve.value(1.5));
    EXPECT_EQ(3, curve.truncationCount());
}

TEST(NonParametricSurvivalFunction, CloneIsIndependent)
{
    NonParametricSurvivalFunction curve = fittedExample();
    const auto copy = curve.clone();
    // Both new times lie after 3.0, so the source gives 1 there while the copy keeps 1 / 4.
    curve.fit({10.0, 20.0});
    EXPECT_DOUBLE_EQ(0.25, copy->value(3.0));
    EXPECT_DOUBLE_EQ(2.25, copy->meanTagLife());
    EXPECT_DOUBLE_EQ(1.0, curve.value(3.0));
}

TEST(NonParametricSurvivalFunction, UnfittedCurveIsNotAvailable)
{
    const NonParametricSurvivalFunction curve(0);
    // -1 can't be a survival probability, so it is distinct from a curve that has dropped to 0.
    EXPECT_EQ(-1.0, curve.value(1.0));
    EXPECT_FALSE(curve.isFitted());
}

TEST(NonParametricSurvivalFunction, RestorePutsBackTheStoredSampleAfterRefits)
{
    NonParametricSurvivalFunction curve(0);
    curve.fitAndStore({4.0, 2.0, 1.0, 2.0});
    curve.fit({10.0, 20.0});
    EXPECT_DOUBLE_EQ(1.0, curve.value(3.0));
    curve.restore();
    EXPECT_DOUBLE_EQ(0.25, curve.value(3.0));
    EXPECT_DOUBLE_EQ(2.25, curve.meanTagLife());
    EXPECT_NEAR(std::sqrt(4.75 / 3.0 / 4.0), curve.meanTagLifeStandardError(), 1e-15);

    // Without a stored fit there is nothing to put back.
    NonParametricSurvivalFunction refitOnly(0);
    refitOnly.fit({1.0, 3.0});
    refitOnly.restore();
    EXPECT_DOUBLE_EQ(2.0, refitOnly.meanTagLife());
}
