#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Normaldist.h"
#include "numerics/statistics/SpecialFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

template <typename F> void expectNRError(F f, const char* message)
{
    try {
        f();
        ADD_FAILURE() << "no error thrown";
    } catch (const NR3::NRError& error) {
        EXPECT_STREQ(error.message, message);
        EXPECT_EQ(error.code, 1);
    }
}

const double pi = 3.14159265358979323846;

} // namespace

TEST(GammlnTest, KnownValues)
{
    EXPECT_NEAR(gammln(1.0), 0.0, 1e-15);
    EXPECT_NEAR(gammln(2.0), 0.0, 1e-15);
    EXPECT_NEAR(gammln(0.5), std::log(std::sqrt(pi)), 1e-15);
    EXPECT_NEAR(gammln(11.0), std::log(3628800.0), 1e-14 * std::log(3628800.0));
}

TEST(GammlnTest, AgreesWithTheLibraryLogGammaOverManyDecades)
{
    // Relative to |ln Gamma| where it is large, absolute near its zeros at 1 and 2.
    int points = 0;
    for (double x = 1e-6; x < 1e6; x *= 1.013, ++points) {
        const double expected = std::lgamma(x);
        ASSERT_NEAR(gammln(x), expected, 1e-14 * std::max(1.0, std::abs(expected))) << "x = " << x;
    }
    for (double x = 0.05; x < 30.0; x += 0.05, ++points) {
        const double expected = std::lgamma(x);
        ASSERT_NEAR(gammln(x), expected, 1e-14 * std::max(1.0, std::abs(expected))) << "x = " << x;
    }
    EXPECT_GT(points, 2000);
}

TEST(GammlnTest, RefusesNonPositiveArguments)
{
    for (double x : {0.0, -0.5, -3.0})
        expectNRError([x] { gammln(x); }, "bad arg in gammln");
}

TEST(ErfcchebTest, AgreesWithTheLibraryErfc)
{
    EXPECT_NEAR(erfccheb(0.0), 1.0, 2e-16);
    // The exponent -z^2 is rounded like any double, so the relative error of any evaluation of
    // this form grows like z^2 x 2^-53; up to z = 3 that stays below 1e-14.
    for (double z = 0.0; z < 25.0; z += 0.0013) {
        const double expected = std::erfc(z);
        const double tolerance = std::max(1e-14, 1e-15 * z * z) * expected;
        ASSERT_NEAR(erfccheb(z), expected, tolerance) << "z = " << z;
    }
}

TEST(ErfcchebTest, RefusesNegativeArguments)
{
    expectNRError([] { erfccheb(-1e-300); }, "erfccheb requires nonnegative argument");
}

TEST(NormaldistTest, CumulativeProbability)
{
    const Normaldist standard(0.0, 1.0);
    EXPECT_NEAR(standard.cdf(0.0), 0.5, 1e-16);
    EXPECT_NEAR(standard.cdf(-1.96), 0.024997895148220435, 1e-15);
    EXPECT_NEAR(standard.cdf(1.96), 0.9750021048517795, 1e-15);
    for (double x = -8.0; x <= 8.0; x += 0.01) {
        const double expected = 0.5 * std::erfc(-x / std::sqrt(2.0));
        const double tolerance = std::max(1e-14, 1e-15 * x * x / 2.0) * expected;
        ASSERT_NEAR(standard.cdf(x), expected, tolerance) << "x = " << x;
    }
    const Normaldist shifted(10.0, 2.0);
    EXPECT_EQ(shifted.mu, 10.0);
    EXPECT_EQ(shifted.sig, 2.0);
    EXPECT_NEAR(shifted.cdf(10.0), 0.5, 1e-16);
    EXPECT_DOUBLE_EQ(shifted.cdf(12.0), standard.cdf(1.0));
}

TEST(NormaldistTest, RefusesNonPositiveDeviation)
{
    for (double sig : {0.0, -1.0})
        expectNRError([sig] { Normaldist d(0.0, sig); }, "bad sig in Normaldist");
}
