#pragma once

#include "estimation/likelihood/SorelLikelihood.h"

namespace sorel {

class ReleaseMap;
class TripleReleaseParameterMap;
class TripleReleaseStatistics;
struct LikelihoodInputs;

// Likelihood of the triple design: map rows 0 .. V-1 are the releases pooled into the virtual
// release V1, row V is R2 and row V+1 R3 (release indexes of the statistics), K = the number of
// active sites - 1; R2 and R3 have one occasion fewer.
class TripleReleaseLikelihood : public SorelLikelihood {
public:
    // Reads the dataset's active sites and bins. The statistics and the correction are not
    // owned and must outlive the likelihood.
    TripleReleaseLikelihood(int datasetId, const ReleaseMap& releaseMap,
                            const TripleReleaseStatistics& statistics,
                            const TagLifeCorrectionI& correction);

    // Each V1 row as in the single design; then per column of R2: survival and capture of R2,
    // then of R3; then lambda R2, lambda R3.
    void startValues(std::vector<double>& parameters) const override;
    std::unique_ptr<SorelLikelihood> clone(const TagLifeCorrectionI& correction) const override;

    void constrainSurvival(const CheckMap& grid) override;
    void constrainCapture(const CheckMap& grid) override;

protected:
    std::unique_ptr<ModeledEstimates>
    makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                  const zor::Matrix<double>* covariance) const override;

private:
    TripleReleaseLikelihood(const TripleReleaseLikelihood& other,
                            const TagLifeCorrectionI& correction);
    TripleReleaseLikelihood(const ReleaseMap& releaseMap, const TripleReleaseStatistics& statistics,
                            const TagLifeCorrectionI& correction, const LikelihoodInputs& inputs);

    TripleReleaseParameterMap& tripleMap();

    std::vector<StartSource> starts_; // per map row
    int r2Occasions_ = 0;
};

} // namespace sorel
