/*
 * Sets up the two-release likelihood: the database inputs size the parameter map handed to the
 * base class, then each release adds its bin groups and its source of start values. The map row,
 * the statistics' release index and the position in starts_ are the same number, 0 or 1, and the
 * code relies on that throughout. A clone takes over the start sources and differs only in the
 * correction it is given.
 */
#include "estimation/likelihood/PairedReleaseLikelihood.h"

#include "estimation/estimates/PairedReleaseModeledEstimates.h"
#include "estimation/likelihood/LikelihoodInputs.h"
#include "estimation/likelihood/PairedReleaseParameterMap.h"
#include "estimation/statistics/PairedReleaseStatistics.h"

namespace sorel {

namespace {
constexpr int R1 = PairedReleaseParameterMap::R1;
constexpr int R2 = PairedReleaseParameterMap::R2;
} // namespace

// Delegates so that the inputs are read once, before the base class needs the site count; the
// temporary lives until the other constructor has finished.
PairedReleaseLikelihood::PairedReleaseLikelihood(int datasetId, const ReleaseMap& releaseMap,
                                                 const PairedReleaseStatistics& statistics,
                                                 const TagLifeCorrectionI& correction)
    : PairedReleaseLikelihood(releaseMap, statistics, correction, LikelihoodInputs::read(datasetId))
{
}

PairedReleaseLikelihood::PairedReleaseLikelihood(const ReleaseMap& releaseMap,
                                                 const PairedReleaseStatistics& statistics,
                                                 const TagLifeCorrectionI& correction,
                                                 const LikelihoodInputs& inputs)
    : SorelLikelihood(correction,
                      std::make_unique<PairedReleaseParameterMap>(inputs.activeSiteCount))
{
    for (int release : {R1, R2}) {
        addGroups(release, releaseBinIds(releaseMap, release), inputs.activeBinIds,
                  [&](int bin) { return statistics.bin(release, bin); });
        // Pushed in the order R1, R2, so that startValues() can index starts_ by map row.
        starts_.push_back(startSource(statistics.release(release)));
    }
}

void PairedReleaseLikelihood::startValues(std::vector<double>& parameters) const
{
    // Column 0 is the release and holds no parameter. With K = 4 the loop covers columns 1 to 3,
    // and the last reach is left to the two lambdas.
    for (int j = 1; j < parameterMap().occasionCount(); ++j) {
        writeSurvivalStart(parameters, R1, j, starts_[R1]);
        writeSurvivalStart(parameters, R2, j, starts_[R2]);
        writeCaptureStart(parameters, R1, j, starts_[R1]);
        writeCaptureStart(parameters, R2, j, starts_[R2]);
    }
    writeLambdaStart(parameters, R1, starts_[R1]);
    writeLambdaStart(parameters, R2, starts_[R2]);
}

std::unique_ptr<ModeledEstimates>
PairedReleaseLikelihood::makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                                       const zor::Matrix<double>* covariance) const
{
    return std::make_unique<PairedReleaseModeledEstimates>(correctionComplete(), parameterMap(),
                                                           parameters, logLikelihood, covariance);
}

PairedReleaseLikelihood::PairedReleaseLikelihood(const PairedReleaseLikelihood& other,
                                                 const TagLifeCorrectionI& correction)
    : SorelLikelihood(other, correction), starts_(other.starts_)
{
}

std::unique_ptr<SorelLikelihood>
PairedReleaseLikelihood::clone(const TagLifeCorrectionI& correction) const
{
    // The copying constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SorelLikelihood>(new PairedReleaseLikelihood(*this, correction));
}

} // namespace sorel
