/*
 * Checks gammln, erfccheb and Normaldist against known values and the standard library's lgamma
 * and erfc, within tolerances that follow the rounding error. The forms that take several lanes at
 * once must agree exactly with the calls for one argument. A table of stored bit patterns also
 * holds erfccheb to its exact results, so even a change in the last bit fails. Arguments outside
 * the domain must throw an NRError, which expectNRError checks by message and code.
 */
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
        // Reached only when f returns normally; without it a function that accepts a bad argument
        // would pass.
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
    // Gamma(1/2) is the square root of pi, and gammln(11) below is ln 10! = ln 3628800.
    EXPECT_NEAR(gammln(0.5), std::log(std::sqrt(pi)), 1e-15);
    EXPECT_NEAR(gammln(11.0), std::log(3628800.0), 1e-14 * std::log(3628800.0));
}

TEST(GammlnTest, AgreesWithTheLibraryLogGammaOverManyDecades)
{
    // Relative to |ln Gamma| where it is large, absolute near its zeros at 1 and 2.
    int points = 0;
    // The steps grow with x to cover twelve decades in about 2140 points; the even grid below adds
    // about 600 more and is dense around the zeros at 1 and 2.
    for (double x = 1e-6; x < 1e6; x *= 1.013, ++points) {
        const double expected = std::lgamma(x);
        ASSERT_NEAR(gammln(x), expected, 1e-14 * std::max(1.0, std::abs(expected))) << "x = " << x;
    }
    for (double x = 0.05; x < 30.0; x += 0.05, ++points) {
        const double expected = std::lgamma(x);
        ASSERT_NEAR(gammln(x), expected, 1e-14 * std::max(1.0, std::abs(expected))) << "x = " << x;
    }
    // Fails if a loop ends early and leaves most of the range unchecked.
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
        // The second term takes over above z^2 = 10; near z = 25 the relative tolerance reaches
        // about 6e-13.
        const double tolerance = std::max(1e-14, 1e-15 * z * z) * expected;
        ASSERT_NEAR(erfccheb(z), expected, tolerance) << "z = " << z;
    }
}

TEST(ErfcchebTest, RefusesNegativeArguments)
{
    // So small a magnitude shows that the sign alone decides, with no allowance for values just
    // below 0.
    expectNRError([] { erfccheb(-1e-300); }, "erfccheb requires nonnegative argument");
}

// The stored values of every study depend on these bits: argument and erfccheb's value as the
// function has always given them.
const double erfcBits[][2] = {
    {0x0p+0, 0x1.fffffffffffffp-1},
    {0x1.56e1fc2f8f359p-997, 0x1.fffffffffffffp-1},
    {0x1.5798ee2308c3ap-27, 0x1.ffffff9f12adfp-1},
    {0x1p-3, 0x1.b82879728f11dp-1},
    {0x1p-1, 0x1.eb02147ce245dp-2},
    {0x1.6a09e667f3bcdp-1, 0x1.44ed0bb7cb20bp-2},
    {0x1p+0, 0x1.4226162fbddd4p-3},
    {0x1.8p+0, 0x1.15aaa8ec85205p-5},
    {0x1p+1, 0x1.328f5ec350e65p-8},
    {0x1.ap+1, 0x1.20c1303550f1p-18},
    {0x1.4p+2, 0x1.b0c1a759f772ep-40},
    {0x1p+3, 0x1.c74fc41217dc4p-97},
    {0x1.9p+3, 0x1.1345b1de4a4f3p-230},
    {0x1.a8p+4, 0x1.3df6725a60ea6p-1019},
};

TEST(ErfcchebTest, KeepsItsValuesBitForBit)
{
    // Compares without a tolerance and prints z in hexadecimal, so a failing argument can be found
    // in the table.
    for (const auto& [z, value] : erfcBits)
        EXPECT_EQ(value, erfccheb(z)) << std::hexfloat << "z = " << z;
}

// Every count of lanes and every argument in every lane gives erfccheb's own value.
TEST(ErfcchebTest, LanesGiveTheValuesOfOneArgumentAlone)
{
    constexpr int n = sizeof erfcBits / sizeof erfcBits[0];
    for (int count = 1; count <= ErfcLanes; ++count) {
        // Moving the start through the table, with the index wrapping at n, brings each argument
        // into each lane.
        for (int first = 0; first < n; ++first) {
            double z[ErfcLanes];
            double out[ErfcLanes];
            for (int i = 0; i < count; ++i)
                z[i] = erfcBits[(first + i) % n][0];
            erfcchebLanes(z, out, count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(erfcBits[(first + i) % n][1], out[i]) << count << " lanes, lane " << i;
        }
    }
    // Only the last lane is negative, so the check has to cover all lanes and not just the first.
    const double z[] = {1.0, 0.5, -1e-300};
    double out[3];
    expectNRError([&] { erfcchebLanes(z, out, 3); }, "erfccheb requires nonnegative argument");
}

TEST(NormaldistTest, LanesGiveTheValuesOfOneAlone)
{
    const Normaldist shifted(0.25, 1.5);
    // The arguments lie on both sides of the mean 0.25 and on it.
    const double x[] = {-9.0, -1.96, -0.1, 0.25, 0.3, 2.5, 11.0};
    for (int count = 1; count <= ErfcLanes; ++count) {
        // Unlike the table above, this window does not wrap: cdfLanes reads count values in a row,
        // so it must end within the 7 arguments.
        for (int first = 0; first + count <= 7; ++first) {
            double p[ErfcLanes];
            shifted.cdfLanes(x + first, p, count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(shifted.cdf(x[first + i]), p[i]) << x[first + i];
        }
    }
}

TEST(NormaldistTest, CumulativeProbability)
{
    const Normaldist standard(0.0, 1.0);
    EXPECT_NEAR(standard.cdf(0.0), 0.5, 1e-16);
    EXPECT_NEAR(standard.cdf(-1.96), 0.024997895148220435, 1e-15);
    EXPECT_NEAR(standard.cdf(1.96), 0.9750021048517795, 1e-15);
    for (double x = -8.0; x <= 8.0; x += 0.01) {
        const double expected = 0.5 * std::erfc(-x / std::sqrt(2.0));
        // The argument of erfc is x / sqrt(2), so its square, which sets the tolerance, is x^2 /
        // 2.
        const double tolerance = std::max(1e-14, 1e-15 * x * x / 2.0) * expected;
        ASSERT_NEAR(standard.cdf(x), expected, tolerance) << "x = " << x;
    }
    const Normaldist shifted(10.0, 2.0);
    EXPECT_EQ(shifted.mu, 10.0);
    EXPECT_EQ(shifted.sig, 2.0);
    EXPECT_NEAR(shifted.cdf(10.0), 0.5, 1e-16);
    // (12 - 10) / 2 = 1, so both calls ask for the same probability.
    EXPECT_DOUBLE_EQ(shifted.cdf(12.0), standard.cdf(1.0));
}

TEST(NormaldistTest, RefusesNonPositiveDeviation)
{
    // The error comes from the constructor, so no object with such a deviation can exist.
    for (double sig : {0.0, -1.0})
        expectNRError([sig] { Normaldist d(0.0, sig); }, "bad sig in Normaldist");
}
