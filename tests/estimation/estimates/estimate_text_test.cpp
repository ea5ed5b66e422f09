/*
 * Checks how an estimate and its standard error become text under the number formats of different
 * callers. A rule holds the format letter, the digits of the estimate and of the error, whether an
 * infinite variance is "NA", and the text that follows the estimate when there are no variances.
 * The functions take a variance and print its square root.
 */
#include "estimation/estimates/EstimateText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using sorel::EstimateTextRule;

const double Infinity = std::numeric_limits<double>::infinity();
// NaN compares false with everything, so a plain test for a negative variance would let it
// through.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// The rules of the callers: the reports (fixed, an infinite variance is "NA"), the tag-life
// fit summary ('g' with 6 digits) and the constraint grids (fixed, infinity written as it is,
// " (na)" or nothing without variances).
const EstimateTextRule Reports{'f', 3, 4, true, QString()};
const EstimateTextRule FitSummary{'g', 6, 6, true, QString()};
const EstimateTextRule TripleGrid{'f', 2, 3, false, QStringLiteral(" (na)")};
const EstimateTextRule IndexGrid{'f', 2, 3, false, QString()};

struct Case {
    const char* name;
    EstimateTextRule rule;
    double estimate;
    double variance;
    // When false, the variance is ignored and the rule's own suffix replaces the whole bracket.
    bool variancesAvailable;
    const char* text;
};

// For example, the reports rule turns 0.5 with variance 0.0004 into "0.500 (0.0200)", since the
// root is 0.02.
TEST(EstimateTextTest, EstimateWithItsStandardErrorByEachRule)
{
    const Case cases[] = {
        {"reports", Reports, 0.5, 0.0004, true, "0.500 (0.0200)"},
        {"reports, unavailable variance", Reports, 0.91234, -1.0, true, "0.912 (NA)"},
        {"reports, NaN variance", Reports, 0.5, NaN, true, "0.500 (NA)"},
        {"reports, infinite variance", Reports, 0.5, Infinity, true, "0.500 (NA)"},
        {"fit summary", FitSummary, 3.0353123, 0.0941785, true, "3.03531 (0.306885)"},
        {"fit summary, large", FitSummary, 1234567.0, 4.0e6, true, "1.23457e+06 (2000)"},
        {"fit summary, negative variance", FitSummary, 29.99, -0.5, true, "29.99 (NA)"},
        {"triple grid", TripleGrid, 0.875, 0.0009, true, "0.88 (0.030)"},
        {"triple grid, infinite variance", TripleGrid, 0.875, Infinity, true, "0.88 (inf)"},
        {"triple grid, no variances", TripleGrid, 0.875, 0.0009, false, "0.88 (na)"},
        {"index grid, no variances", IndexGrid, 0.875, 0.0009, false, "0.88"},
        {"index grid, unavailable variance", IndexGrid, 0.875, -1.0, true, "0.88 (NA)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            QString::fromLatin1(c.text),
            sorel::formatEstimateWithError(c.estimate, c.variance, c.rule, c.variancesAvailable));
    }
}

TEST(EstimateTextTest, EstimateAndStandardErrorAlone)
{
    EXPECT_EQ(QStringLiteral("0.123"), sorel::formatEstimate(0.12345, Reports));
    EXPECT_EQ(QStringLiteral("0.12345"), sorel::formatEstimate(0.12345, FitSummary));
    EXPECT_EQ(QStringLiteral("0.0300"), sorel::formatStandardError(0.0009, Reports));
    // A variance of 0 is a real value and is not "NA".
    EXPECT_EQ(QStringLiteral("0.0000"), sorel::formatStandardError(0.0, Reports));
    // Negative infinity is "NA" even under a rule that writes infinity out: the sign counts before
    // the size.
    EXPECT_EQ(QStringLiteral("NA"), sorel::formatStandardError(-Infinity, IndexGrid));
    EXPECT_EQ(QStringLiteral("inf"), sorel::formatStandardError(Infinity, IndexGrid));
}

} // namespace
