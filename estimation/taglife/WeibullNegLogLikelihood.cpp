#include "estimation/taglife/WeibullNegLogLikelihood.h"

#include "estimation/taglife/TagLifeFitting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorel {

WeibullNegLogLikelihood::WeibullNegLogLikelihood(const QVector<double>& times, int truncationCount)
    : times_(times), truncationCount_(tagLifeFitting::usableTruncation(truncationCount))
{
    std::sort(times_.begin(), times_.end());
    const int failures = tagLifeFitting::failureCount(times_.size(), truncationCount_);
    if (truncationCount_ >= 1 && failures >= 1)
        truncationTime_ = times_[failures - 1];
}

double WeibullNegLogLikelihood::value(const std::vector<double>& parameters)
{
    const double a = parameters[0];
    const double b = parameters[1];
    const double g = displacement(parameters);
    const int failures = tagLifeFitting::failureCount(times_.size(), truncationCount_);
    if (failures < 1)
        return std::numeric_limits<double>::max();
    const double c = std::log(a) - a * std::log(b);
    double sum = 0.0;
    double term = 0.0;
    for (int i = 0; i < failures; ++i) {
        // Tied times (bootstrap samples hold many) add the same term: computed once.
        if (i == 0 || times_[i] != times_[i - 1]) {
            const double shifted = times_[i] - g;
            // A tag cannot fail before the displacement, whatever the shape.
            if (!(shifted > 0.0))
                return std::numeric_limits<double>::max();
            // The density's (a - 1) ln(t - g) term is left out for shapes of 1 or below, where
            // it would make the likelihood unbounded as the displacement nears the first time.
            const double logTerm = a > 1.0 ? (a - 1.0) * std::log(shifted) : 0.0;
            term = c + logTerm - std::pow(shifted / b, a);
        }
        sum += term;
    }
    if (truncationCount_ > 0)
        sum -= truncationCount_ * std::pow((truncationTime_ - g) / b, a);
    return std::isfinite(sum) ? -sum : std::numeric_limits<double>::max();
}

} // namespace sorel
