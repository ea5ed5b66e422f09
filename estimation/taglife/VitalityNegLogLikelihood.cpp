/*
 * Scores four curve parameters against the sorted failure times as a negated log-likelihood, for a
 * minimiser. The constructor keeps each distinct failure time once, so that a call of value
 * evaluates the curve in one batch and ties share a result. Each call leaves its parameters set in
 * the curve.
 */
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
      truncationCount_(tagLifeFitting::usableTruncation(truncationCount)),
      failures_(tagLifeFitting::failureCount(times.size(), truncationCount_))
{
    // Sorting decides which times are failures: of five times with a truncation count of 2, the
    // earliest three.
    std::sort(times_.begin(), times_.end());
    for (int i = 0; i < failures_; ++i) {
        if (i == 0 || times_[i] != times_[i - 1])
            distinctTimes_.push_back(times_[i]);
    }
    distinctSurvival_.resize(distinctTimes_.size());
}

double VitalityNegLogLikelihood::value(const std::vector<double>& parameters)
{
    curve_.setParameters(parameters[0], parameters[1], parameters[2], parameters[3]);
    if (failures_ < 1)
        return std::numeric_limits<double>::max();
    curve_.values(distinctTimes_.data(), distinctSurvival_.data(),
                  static_cast<int>(distinctTimes_.size()));
    double sum = 0.0;
    double previous = 1.0;
    int j = -1;
    for (int i = 0; i < failures_; ++i) {
        // Tied times have the same S(t).
        if (i == 0 || times_[i] != times_[i - 1])
            ++j;
        const double current = distinctSurvival_[j];
        double probability = previous - current;
        // A tie gives a difference of 0, whose logarithm is minus infinity; the floor contributes
        // about -41.4 instead.
        if (probability <= smallestProbability)
            probability = smallestProbability;
        sum += std::log(probability);
        previous = current;
    }
    // previous is S at the last failure time kept.
    if (truncationCount_ > 0)
        sum += truncationCount_ * std::log(previous);
    // An infinite or NaN sum becomes the largest double, the worst score for a minimiser.
    return std::isfinite(sum) ? -sum : std::numeric_limits<double>::max();
}

void VitalityNegLogLikelihood::startValues(std::vector<double>& parameters) const
{
    parameters.assign(4, 0.0);
    // Times 10, 20, 30 start at 1 / 20 = 0.05.
    parameters[0] = times_.isEmpty() ? 0.0 : 1.0 / times_[times_.size() / 2];
    parameters[1] = 0.1;
    parameters[2] = 0.01;
    parameters[3] = 0.1;
}

} // namespace sorel
