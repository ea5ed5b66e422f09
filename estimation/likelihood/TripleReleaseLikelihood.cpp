/*
 * Sets up the likelihood for a pooled virtual release together with R2 and R3, and supplies the
 * steps in which this design differs from the common one. Construction reads the dataset's inputs,
 * sizes the map, then adds the groups and start sources row by row. One index therefore serves as
 * map row, release index of the statistics and position in starts_, and that agreement has to be
 * kept.
 */
#include "estimation/likelihood/TripleReleaseLikelihood.h"

#include "estimation/estimates/TripleReleaseModeledEstimates.h"
#include "estimation/likelihood/LikelihoodInputs.h"
#include "estimation/likelihood/ParameterGrids.h"
#include "estimation/likelihood/TripleReleaseParameterMap.h"
#include "estimation/statistics/TripleReleaseStatistics.h"

namespace sorel {

// Delegating lets one read of the inputs serve both the map size and the active bins; the
// temporary lives until the delegated constructor has finished.
TripleReleaseLikelihood::TripleReleaseLikelihood(int datasetId, const ReleaseMap& releaseMap,
                                                 const TripleReleaseStatistics& statistics,
                                                 const TagLifeCorrectionI& correction)
    : TripleReleaseLikelihood(releaseMap, statistics, correction, LikelihoodInputs::read(datasetId))
{
}

// releaseCount() is passed as the number of pooled releases, to which the map adds two rows: with
// 3 pooled releases, R2 is row 3 and R3 row 4. Six active sites give 5 occasions.
TripleReleaseLikelihood::TripleReleaseLikelihood(const ReleaseMap& releaseMap,
                                                 const TripleReleaseStatistics& statistics,
                                                 const TagLifeCorrectionI& correction,
                                                 const LikelihoodInputs& inputs)
    : SorelLikelihood(correction, std::make_unique<TripleReleaseParameterMap>(
                                      statistics.releaseCount(), inputs.activeSiteCount - 1))
{
    // Release indexes 0 .. V-1 are the pooled releases, V is R2 and V + 1 is R3, as the rows.
    const int rows = parameterMap().groupCount();
    for (int release = 0; release < rows; ++release) {
        addGroups(release, releaseBinIds(releaseMap, release), inputs.activeBinIds,
                  [&](int bin) { return statistics.bin(release, bin); });
        starts_.push_back(startSource(statistics.release(release)));
    }
    r2Occasions_ = statistics.occasionCount(tripleMap().r2Row());
}

TripleReleaseParameterMap& TripleReleaseLikelihood::tripleMap()
{
    // The cast holds because the constructor installs a TripleReleaseParameterMap and a copy's map
    // comes from that class's clone().
    return static_cast<TripleReleaseParameterMap&>(map());
}

// Cells that share a parameter write to the same element, so the loop order decides whose estimate
// remains: a later pooled release replaces an earlier one, and R2 and then R3 replace the virtual
// release's value where they share it.
void TripleReleaseLikelihood::startValues(std::vector<double>& parameters) const
{
    const auto& map = static_cast<const TripleReleaseParameterMap&>(parameterMap());
    for (int row = 0; row < map.virtualMemberCount(); ++row) {
        for (int j = 1; j < map.occasionCount(); ++j) {
            writeSurvivalStart(parameters, row, j, starts_[row]);
            writeCaptureStart(parameters, row, j, starts_[row]);
        }
        writeLambdaStart(parameters, row, starts_[row]);
    }
    const int r2 = map.r2Row();
    const int r3 = map.r3Row();
    // R2's occasion count bounds the R3 row as well. With 6 map columns and 5 occasions, j runs
    // from 1 to 4, leaving out column 5, which has no parameter in these rows.
    for (int j = 1; j < r2Occasions_ && j < map.occasionCount(); ++j) {
        for (int row : {r2, r3}) {
            writeSurvivalStart(parameters, row, j, starts_[row]);
            writeCaptureStart(parameters, row, j, starts_[row]);
        }
    }
    writeLambdaStart(parameters, r2, starts_[r2]);
    writeLambdaStart(parameters, r3, starts_[r3]);
}

std::unique_ptr<ModeledEstimates>
TripleReleaseLikelihood::makeEstimates(const std::vector<double>& parameters, double logLikelihood,
                                       const zor::Matrix<double>* covariance) const
{
    return std::make_unique<TripleReleaseModeledEstimates>(correctionComplete(), parameterMap(),
                                                           parameters, logLikelihood, covariance);
}

// Replaces the base version without calling it, so the general constraint function does not run
// for this design; constrainCapture() does the same.
void TripleReleaseLikelihood::constrainSurvival(const CheckMap& grid)
{
    applyTripleSurvivalConstraintGrid(tripleMap(), grid);
}

void TripleReleaseLikelihood::constrainCapture(const CheckMap& grid)
{
    applyTripleCaptureConstraintGrid(tripleMap(), grid);
}

// The start sources are copied too, so startValues() works on the copy without the statistics.
TripleReleaseLikelihood::TripleReleaseLikelihood(const TripleReleaseLikelihood& other,
                                                 const TagLifeCorrectionI& correction)
    : SorelLikelihood(other, correction), starts_(other.starts_), r2Occasions_(other.r2Occasions_)
{
}

std::unique_ptr<SorelLikelihood>
TripleReleaseLikelihood::clone(const TagLifeCorrectionI& correction) const
{
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<SorelLikelihood>(new TripleReleaseLikelihood(*this, correction));
}

} // namespace sorel
