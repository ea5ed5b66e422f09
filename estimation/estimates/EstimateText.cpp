/*
 * Turns an estimate and its variance into text, taking the root of the variance so that the error
 * is in the estimate's own units.
 */
#include "estimation/estimates/EstimateText.h"

#include <cmath>

namespace sorel {

QString formatEstimate(double estimate, const EstimateTextRule& rule)
{
    return QString::number(estimate, rule.format, rule.estimatePrecision);
}

QString formatStandardError(double variance, const EstimateTextRule& rule)
{
    // Written as a negated >= so that NaN, which fails every comparison, also gives "NA".
    if (!(variance >= 0.0) || (rule.infiniteVarianceIsNa && std::isinf(variance)))
        return QStringLiteral("NA");
    return QString::number(std::sqrt(variance), rule.format, rule.errorPrecision);
}

QString formatEstimateWithError(double estimate, double variance, const EstimateTextRule& rule,
                                bool variancesAvailable)
{
    const QString text = formatEstimate(estimate, rule);
    // No space is inserted here, so withoutVariances must bring its own separator.
    if (!variancesAvailable)
        return text + rule.withoutVariances;
    return text + QStringLiteral(" (") + formatStandardError(variance, rule) + QLatin1Char(')');
}

} // namespace sorel
