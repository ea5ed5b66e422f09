#include "estimation/taglife/VitalityNegLogLikelihood.h"

#include "estimation/taglife/TagLifeFitting.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorel {

namespace {
// Interval probabilities below this count as this, so that a sample with ties or an
// unlikely interval keeps a finite likelihood.
constexpr double smallestProbability = 1e-18;
} // namespace

VitalityNegLogLikelihood::VitalityNegLogLikelihood(VitalitySurvivalFunction& curve,
                                                   const QVector<double>& times,
                                                   int truncationCount)
    : curve_(curve), times_(times),
      truncationCount_(tagLifeFitting::usableTruncation(truncationCount))
{
    std::sort(times_.begin(), times_.end());
}

double VitalityNegLogLikelihood::value(const std::vector<double>& parameters)
{
    curve_.setParameters(parameters[0], parameters[1], parameters[2], parameters[3]);
    const int failures = tagLifeFitting::failureCount(times_.size(), truncationCount_);
    if (failures < 1)
        return std::numeric_limits<double>::max();
    double sum = 0.0;
    double previous = 1.0;
    for (int i = 0; i < failures; ++i) {
        // Tied times (bootstrap samples hold many) have the same S(t): evaluated once.
        const double current =
            i > 0 && times_[i] == times_[i - 1] ? previous : curve_.value(times_[i]);
        double probability = previous - current;
        if (probability <= smallestProbability)
            probability = smallestProbability;
        sum += std::log(probability);
        previous = current;
    }
    // previous is S at the last failure time kept.
    if (truncationCount_ > 0)
        sum += truncationCount_ * std::log(previous);
    return std::isfinite(sum) ? -sum : std::numeric_limits<double>::max();
}

void VitalityNegLogLikelihood::startValues(std::vector<double>& parameters) const
{
    parameters.assign(4, 0.0);
    parameters[0] = times_.isEmpty() ? 0.0 : 1.0 / times_[times_.size() / 2];
    parameters[1] = 0.1;
    parameters[2] = 0.01;
    parameters[3] = 0.1;
}

} // namespace sorel
