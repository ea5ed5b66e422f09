/*
 * Computes the log-likelihood of one release and bin group as a constant plus counts times logs of
 * probabilities. The first constructor reduces the statistics to counts per occasion;
 * logLikelihood then reads survival, capture and lambda from the parameter map and combines them
 * with tag survival from the correction. Each evaluation overwrites working vectors held as
 * members, so threads must not share one object; the second constructor makes a copy bound to
 * another map and correction.
 */
#include "estimation/likelihood/GroupLogLikelihood.h"

#include "estimation/likelihood/ParameterMap.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "numerics/statistics/StatisticsI.h"

#include <cmath>
#include <stdexcept>

namespace sorel {

GroupLogLikelihood::GroupLogLikelihood(int release, int bin, const ParameterMap& map,
                                       const zor::StatisticsI& statistics,
                                       const TagLifeCorrectionI& correction, double constant)
    : release_(release), bin_(bin), map_(map), correction_(correction),
      occasions_(statistics.occasionCount()), constant_(constant)
{
    if (release < 0 || release >= map.groupCount() || occasions_ > map.occasionCount())
        throw std::invalid_argument("capture-history group does not fit the parameter map");
    const size_t k = occasions_ > 0 ? static_cast<size_t>(occasions_) : 0;
    survival_.assign(k, 0.0);
    capture_.assign(k, 0.0);
    chi_.assign(k, 0.0);
    survived_.assign(k, 0.0);
    detected_.assign(k, 0.0);
    missed_.assign(k, 0.0);
    neverAgain_.assign(k, 0.0);
    survivalLogs_.assign(k, LogOf());
    captureLogs_.assign(k, LogOf());
    missLogs_.assign(k, LogOf());
    chiLogs_.assign(k, LogOf());
    // Occasion 0 is the release, so these counts start at 1. A tag missed at i but redetected
    // later still survived to i: 40 detected and 5 missed give 45 survived.
    for (int i = 1; i < occasions_; ++i) {
        const double m = statistics.redetected(0, i);
        const double z = statistics.missedRedetectedLater(0, i);
        survived_[i] = m + z;
        detected_[i] = m;
        missed_[i] = z;
    }
    // Tags known to have been detected after occasion k - 1, whether or not they were seen there;
    // they carry the lambda term.
    if (occasions_ > 0)
        final_ = static_cast<double>(statistics.missedRedetectedLater(0, occasions_ - 1)) +
                 statistics.releasedRedetected(0, occasions_ - 1);
    for (int i = 0; i < occasions_; ++i)
        neverAgain_[i] =
            static_cast<double>(statistics.released(0, i)) - statistics.releasedRedetected(0, i);
}

double GroupLogLikelihood::tagSurvival(int occasion) const
{
    return occasion == 0 ? 1.0 : correction_.correction(release_, bin_, occasion);
}

// The counts are copied, not read again, so the new map must cover the same release and occasions.
GroupLogLikelihood::GroupLogLikelihood(const GroupLogLikelihood& other, const ParameterMap& map,
                                       const TagLifeCorrectionI& correction)
    : release_(other.release_), bin_(other.bin_), map_(map), correction_(correction),
      occasions_(other.occasions_), survival_(other.survival_), capture_(other.capture_),
      lambda_(other.lambda_), chi_(other.chi_), survived_(other.survived_),
      detected_(other.detected_), missed_(other.missed_), final_(other.final_),
      neverAgain_(other.neverAgain_), constant_(other.constant_),
      survivalLogs_(other.survivalLogs_), captureLogs_(other.captureLogs_),
      missLogs_(other.missLogs_), finalLog_(other.finalLog_), chiLogs_(other.chiLogs_)
{
}

double GroupLogLikelihood::logLikelihood(const std::vector<double>& parameters)
{
    const int k = occasions_;
    if (k < 1)
        return constant_;
    for (int i = 1; i < k; ++i) {
        survival_[i] = map_.survival(release_, i, parameters);
        capture_[i] = map_.capture(release_, i, parameters);
    }
    lambda_ = map_.lambda(release_, parameters);

    const double lastTagSurvival = tagSurvival(k);
    // chi_[i] is the chance of being at i with a working tag and never being detected afterwards,
    // built backwards because each value needs the next. With k = 2, tag survivals 1, 0.95 and
    // 0.9, survival 0.9, capture 0.8 and lambda 0.5, chi_[1] = 0.95 - 0.45 = 0.5 and chi_[0] = 0.2
    // * 0.9 * 0.5 + (1 - 0.855) = 0.235.
    chi_[k - 1] = tagSurvival(k - 1) - lambda_ * lastTagSurvival;
    double laterTagSurvival = tagSurvival(k - 1);
    for (int i = k - 2; i >= 0; --i) {
        const double here = tagSurvival(i);
        chi_[i] = (1.0 - capture_[i + 1]) * survival_[i + 1] * chi_[i + 1] +
                  (here - laterTagSurvival * survival_[i + 1]);
        laterTagSurvival = here;
    }

    double sum = constant_;
    // A term with a zero count is skipped, so a probability of 0 that no tag contradicts, such as
    // a miss at capture 1, never reaches the log.
    for (int i = 1; i < k; ++i) {
        if (survived_[i] > 0)
            sum += survived_[i] * survivalLogs_[i](survival_[i]);
        if (detected_[i] > 0)
            sum += detected_[i] * captureLogs_[i](capture_[i]);
        if (missed_[i] > 0)
            sum += missed_[i] * missLogs_[i](1.0 - capture_[i]);
    }
    if (final_ > 0)
        sum += final_ * finalLog_(lastTagSurvival * lambda_);
    for (int i = 0; i < k; ++i)
        if (neverAgain_[i] > 0)
            sum += neverAgain_[i] * chiLogs_[i](chi_[i]);
    return sum;
}

} // namespace sorel
