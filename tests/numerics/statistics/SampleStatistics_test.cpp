/*
 * Checks the mean, the variance and the covariance of small samples, and the NaN given when the
 * values do not allow a result.
 */
#include "numerics/statistics/SampleStatistics.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SampleStatisticsTest, MeanAndVarianceWithDivisorNMinusOne)
{
    const auto [mean, variance] = zor::meanAndVariance({1.0, 2.0, 3.0, 4.0});
    EXPECT_EQ(mean, 2.5);
    EXPECT_DOUBLE_EQ(variance, 5.0 / 3.0);
}

TEST(SampleStatisticsTest, VarianceIsSummedInExtendedPrecision)
{
    // In double precision the one-pass form gives 0 here; the sums need 64-bit mantissas.
    const auto [mean, variance] = zor::meanAndVariance({1e8 + 1.0, 1e8 + 2.0, 1e8 + 3.0});
    EXPECT_EQ(mean, 1e8 + 2.0);
    // The squares sum to about 3e16, where a 64-bit mantissa has steps of 2^-9, about 0.002; hence
    // the wide tolerance.
    EXPECT_NEAR(variance, 1.0, 1e-2);
}

TEST(SampleStatisticsTest, TooFewValuesGiveNotANumber)
{
    const auto none = zor::meanAndVariance({});
    EXPECT_TRUE(std::isnan(none.first));
    EXPECT_TRUE(std::isnan(none.second));
    const auto one = zor::meanAndVariance({4.0});
    // One value has a mean, but the divisor n - 1 is 0.
    EXPECT_EQ(one.first, 4.0);
    EXPECT_TRUE(std::isnan(one.second));
}

TEST(SampleStatisticsTest, Covariance)
{
    // The products of the deviations add up to 4.5 + 0.5 + 0 + 6 = 11.
    EXPECT_DOUBLE_EQ(zor::covariance({1.0, 2.0, 3.0, 4.0}, {2.0, 4.0, 5.0, 9.0}), 11.0 / 3.0);
    EXPECT_DOUBLE_EQ(zor::covariance({1.0, 2.0, 3.0}, {3.0, 2.0, 1.0}), -1.0);
    EXPECT_TRUE(std::isnan(zor::covariance({}, {})));
    EXPECT_TRUE(std::isnan(zor::covariance({1.0}, {2.0})));
    // Unequal lengths give NaN and are not cut to the common part.
    EXPECT_TRUE(std::isnan(zor::covariance({1.0, 2.0, 3.0}, {1.0, 2.0})));
}
