#pragma once

#include <QString>

namespace sorel {

// How an estimate and its standard error are written. The reports and the panels show the
// same pair of numbers by rules of their own, so each caller states its rule: the notation of
// both numbers ('f' takes the precisions as decimals, 'g' as significant digits), what an
// infinite variance gives, and what stands in for the standard error when the estimates carry
// no variances at all.
struct EstimateTextRule {
    char format = 'f';
    int estimatePrecision = 0;
    int errorPrecision = 0;
    // An infinite variance reads "NA"; otherwise its root is written as QString::number
    // writes infinity.
    bool infiniteVarianceIsNa = true;
    // Follows the estimate, in place of " (s.e.)", when the estimates have no variances.
    QString withoutVariances;
};

// The estimate in the rule's notation.
QString formatEstimate(double estimate, const EstimateTextRule& rule);

// The square root of the variance in the rule's notation; "NA" for a negative or NaN variance
// (-1 is the "not available" answer), and for an infinite one where the rule says so.
QString formatStandardError(double variance, const EstimateTextRule& rule);

// "estimate (s.e.)"; with variancesAvailable false the estimate followed by the rule's
// withoutVariances text.
QString formatEstimateWithError(double estimate, double variance, const EstimateTextRule& rule,
                                bool variancesAvailable = true);

} // namespace sorel
