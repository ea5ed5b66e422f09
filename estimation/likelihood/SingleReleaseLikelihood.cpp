/*
 * Builds the likelihood for one release, or for several releases that are each a row of their own
 * under the virtual release. The map is made first, because the base class takes it over; its row
 * count then decides how many releases add groups and start sources. One release number serves as
 * map row, statistics index, release-map row and position in starts_, so these must stay in the
 * same order. Cloning copies the start sources and swaps in another correction.
 */
#include "estimation/likelihood/SingleReleaseLikelihood.h"

#include "estimation/estimates/SingleReleaseModeledEstimates.h"
#include "estimation/likelihood/LikelihoodInputs.h"
#include "estimation/likelihood/SingleReleaseParameterMap.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "studydb/queries/GroupsReleasesController.h"

namespace sorel {

namespace {

// A free function, because its result is needed for the base class before any member of the
// likelihood exists. With 5 active sites and 3 virtual releases the map has 3 rows and K = 4;
// without the virtual release it has 1 row and K = 5.
std::unique_ptr<ParameterMap> singleMap(int datasetId, bool usingVirtualRelease,
                                        const LikelihoodInputs& inputs)
{
    if (usingVirtualRelease)
        return std::make_unique<SingleReleaseParameterMap>(
            GroupsReleasesController().virtualReleaseIds(datasetId).size(),
            inputs.activeSiteCount - 1);
    return std::make_unique<SingleReleaseParameterMap>(1, inputs.activeSiteCount);
}

} // namespace

// Reads the inputs once and passes them on, since both the map and the choice of bins depend on
// them.
SingleReleaseLikelihood::SingleReleaseLikelihood(int datasetId, bool usingVirtualRelease,
                                                 const ReleaseMap& releaseMap,
                                                 const SingleReleaseStatistics& statistics,
                                                 const TagLifeCorrectionI& correction)
    : SingleReleaseLikelihood(datasetId, usingVirtualRelease, releaseMap, statistics, correction,
                              LikelihoodInputs::read(datasetId))
{
}

SingleReleaseLikelihood::SingleReleaseLikelihood(int datasetId, bool usingVirtualRelease,
                                                 const ReleaseMap& releaseMap,
                                                 const SingleReleaseStatistics& statistics,
                                                 const TagLifeCorrectionI& correction,
                                                 const LikelihoodInputs& inputs)
    : SorelLikelihood(correction, singleMap(datasetId, usingVirtualRelease, inputs))
{
    const int rows = parameterMap().groupCount();
    for (int release = 0; release < rows && release < statistics.releaseCount(); ++release)
        addGroups(release, releaseBinIds(releaseMap, release), inputs.activeBinIds,
                  [&](int bin) { return statistics.bin(release, bin); });
    // Filled in row order, because startValues() looks the source up by map row.
    for (int release = 0; release < rows; ++release)
        starts_.push_back(startSource(statistics.release(release)));
}

void SingleReleaseLikelihood::startValues(std::vector<double>& parameters) const
{
    const int columns = parameterMap().occasionCount();
    for (int row = 0; row < parameterMap().groupCount(); ++row) {
        // Starts at 1 because column 0 has no parameter cell. With K = 1 the loop does nothing and
        // the row's lambda is its only start value.
        for (int j = 1; j < columns; ++j) {
            writeSurvivalStart(parameters, row, j, starts_[row]);
            writeCaptureStart(parameters, row, j, starts_[row]);
        }
        writeLambdaStart(parameters, row, starts_[row]);
    }
}

std::unique_ptr<ModeledEstimates>
SingleReleaseLikelihood::makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                                       const zor::Matrix<double>* covariance) const
{
    // The parameters are read by position in the map's current numbering, so the map must not have
    // been shared, fixed or reset differently since they were fitted.
    return std::make_unique<SingleReleaseModeledEstimates>(correctionComplete(), parameterMap(),
                                                           parameters, logLikelihood, covariance);
}

// Takes neither a dataset id nor statistics: the start sources come from other, so the copy starts
// from the same values.
SingleReleaseLikelihood::SingleReleaseLikelihood(const SingleReleaseLikelihood& other,
                                                 const TagLifeCorrectionI& correction)
    : SorelLikelihood(other, correction), starts_(other.starts_)
{
}

std::unique_ptr<SorelLikelihood>
SingleReleaseLikelihood::clone(const TagLifeCorrectionI& correction) const
{
    // Uses new directly because the constructor is private and out of reach of std::make_unique.
    return std::unique_ptr<SorelLikelihood>(new SingleReleaseLikelihood(*this, correction));
}

} // namespace sorel
