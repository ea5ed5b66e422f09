#pragma once

#include "estimation/likelihood/SorelLikelihood.h"

namespace sorel {

class PairedReleaseStatistics;
class ReleaseMap;
struct LikelihoodInputs;

// Likelihood of the paired-release design: map row 0 is R1, row 1 R2, K = the number of active
// sites.
class PairedReleaseLikelihood : public SorelLikelihood {
public:
    // Reads the dataset's active sites and bins. The statistics and the correction are not
    // owned and must outlive the likelihood.
    PairedReleaseLikelihood(int datasetId, const ReleaseMap& releaseMap,
                            const PairedReleaseStatistics& statistics,
                            const TagLifeCorrectionI& correction);

    // Per column: survival R1, survival R2, capture R1, capture R2; then lambda R1, lambda R2.
    void startValues(std::vector<double>& parameters) const override;
    std::unique_ptr<SorelLikelihood> clone(const TagLifeCorrectionI& correction) const override;

protected:
    std::unique_ptr<ModeledEstimates>
    makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                  const zor::Matrix<double>* covariance) const override;

private:
    PairedReleaseLikelihood(const PairedReleaseLikelihood& other,
                            const TagLifeCorrectionI& correction);
    PairedReleaseLikelihood(const ReleaseMap& releaseMap, const PairedReleaseStatistics& statistics,
                            const TagLifeCorrectionI& correction, const LikelihoodInputs& inputs);

    std::vector<StartSource> starts_; // R1, R2
};

} // namespace sorel
