#pragma once

#include "estimation/likelihood/SorelLikelihood.h"

namespace sorel {

class ReleaseMap;
struct LikelihoodInputs;
class SingleReleaseStatistics;

// Likelihood of the single-release design: one map row per release of the statistics (the
// releases pooled into the virtual release, each seen from the first active site, or the one
// release R1), K = the number of active sites (one fewer with the virtual release).
class SingleReleaseLikelihood : public SorelLikelihood {
public:
    // Reads the dataset's active sites and bins (and its V1 releases with the virtual release).
    // The statistics and the correction are not owned and must outlive the likelihood.
    SingleReleaseLikelihood(int datasetId, bool usingVirtualRelease, const ReleaseMap& releaseMap,
                            const SingleReleaseStatistics& statistics,
                            const TagLifeCorrectionI& correction);

    // Release rows in turn: per column survival then capture, then the row's lambda.
    void startValues(std::vector<double>& parameters) const override;
    std::unique_ptr<SorelLikelihood> clone(const TagLifeCorrectionI& correction) const override;

protected:
    std::unique_ptr<ModeledEstimates>
    makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                  const zor::Matrix<double>* covariance) const override;

private:
    SingleReleaseLikelihood(const SingleReleaseLikelihood& other,
                            const TagLifeCorrectionI& correction);
    SingleReleaseLikelihood(int datasetId, bool usingVirtualRelease, const ReleaseMap& releaseMap,
                            const SingleReleaseStatistics& statistics,
                            const TagLifeCorrectionI& correction, const LikelihoodInputs& inputs);

    std::vector<StartSource> starts_; // per map row
};

} // namespace sorel
