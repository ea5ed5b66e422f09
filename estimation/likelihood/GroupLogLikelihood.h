#pragma once

#include <cmath>
#include <limits>
#include <vector>

namespace zor {
class StatisticsI;
}

namespace sorel {

class ParameterMap;
class TagLifeCorrectionI;

// The Cormack-Jolly-Seber log-likelihood of one (release, bin) group of tagged fish, in which the
// chance of being detected again at site i is scaled by the bin's tag-life correction factor
// L(i), the chance that the tag still works there. K is the occasion count of the group's
// statistics: occasion 0 is the release, 1 .. K-1 the sites before the last, which enters only
// through lambda and L(K). The counts are fixed at construction; an evaluation only recomputes
// the cell probabilities and the chi values, in buffers allocated once.
class GroupLogLikelihood {
public:
    // release: the release index, also the parameter-map row; bin: the bin index within the
    // release. constant: ln Gamma(R_0 + 1) minus the sum over the group's distinct histories of
    // ln Gamma(n_h + 1). The map, the statistics (read once, here) and the correction are not
    // owned; the map and the correction must outlive the group. Throws std::invalid_argument
    // when the group's occasions do not fit the map row.
    GroupLogLikelihood(int release, int bin, const ParameterMap& map,
                       const zor::StatisticsI& statistics, const TagLifeCorrectionI& correction,
                       double constant);

    // A copy of other that reads the given map and correction (other's copies, say).
    GroupLogLikelihood(const GroupLogLikelihood& other, const ParameterMap& map,
                       const TagLifeCorrectionI& correction);

    int release() const { return release_; }
    int bin() const { return bin_; }
    int occasionCount() const { return occasions_; }

    // The group's log-likelihood at the parameters; not finite when a probability that a
    // positive count depends on lies outside (0, 1) or a chi value is not above 0.
    double logLikelihood(const std::vector<double>& parameters);

private:
    // ln x of one term, kept from the evaluation before when x is what it was then: a fit's
    // gradient and Hessian steps move one or two parameters, so most terms of a group come back
    // unchanged from one evaluation to the next.
    struct LogOf {
        double x = std::numeric_limits<double>::quiet_NaN();
        double log = std::numeric_limits<double>::quiet_NaN();
        double operator()(double value)
        {
            if (!(value == x)) {
                x = value;
                log = std::log(value);
            }
            return log;
        }
    };

    // L(i): 1 at the release, else the correction factor of the group's cell at site index i.
    double tagSurvival(int occasion) const;

    int release_;
    int bin_;
    const ParameterMap& map_;
    const TagLifeCorrectionI& correction_;
    int occasions_;

    std::vector<double> survival_;
    std::vector<double> capture_;
    double lambda_ = 0.0;
    std::vector<double> chi_;

    std::vector<double> survived_;   // m_i + z_i, i = 1 .. K-1
    std::vector<double> detected_;   // m_i
    std::vector<double> missed_;     // z_i
    double final_ = 0.0;             // z_(K-1) + r_(K-1): seen at the last site
    std::vector<double> neverAgain_; // R_i - r_i, i = 0 .. K-1
    double constant_;

    // Per term of the sum, its last logarithm.
    std::vector<LogOf> survivalLogs_;
    std::vector<LogOf> captureLogs_;
    std::vector<LogOf> missLogs_;
    LogOf finalLog_;
    std::vector<LogOf> chiLogs_;
};

} // namespace sorel
