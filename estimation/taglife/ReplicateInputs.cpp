/*
 * Caches the database reads behind the replicates, keyed by tag-life dataset and by cell. A null
 * entry in either map means not read yet, and the first request fills it. The objects are held by
 * pointer and stay in place as the maps grow, so the references and pointers handed out last as
 * long as this object.
 */
#include "estimation/taglife/ReplicateInputs.h"

#include "estimation/environment/SorelEnvironment.h"
#include "estimation/taglife/CellTimes.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/queries/TravelTimeData.h"

namespace sorel {

ReplicateInputs::ReplicateInputs(const SorelEnvironment& environment, const TagLifeBins& bins)
    : environment_(environment), bins_(bins)
{
}

ReplicateInputs::~ReplicateInputs() = default;

const ReplicateInputs::Dataset& ReplicateInputs::dataset(int tagLifeDatasetId)
{
    std::unique_ptr<Dataset>& data = datasets_[tagLifeDatasetId];
    if (!data) {
        data = std::make_unique<Dataset>();
        data->failureTimes = TagLifeDataController().failureTimes(tagLifeDatasetId);
        // A dataset without mapped bins keeps an empty set, so sourcesOf finds no cells for it.
        if (const auto mapped = bins_.find(tagLifeDatasetId); mapped != bins_.end())
            data->binIds = mapped->second;
    }
    return *data;
}

const ReplicateSource& ReplicateInputs::source(const CorrectionCell& cell, const CellTimes& times)
{
    std::unique_ptr<ReplicateSource>& source = sources_[cell];
    if (!source) {
        source = std::make_unique<ReplicateSource>();
        TravelTimeData& data = times.data();
        const int releaseId = environment_.releaseIdOfBin(cell.bin);
        source->releaseId = releaseId;
        source->siteId = cell.site;
        source->virtualRelease = times.usesVirtualRelease(cell);
        source->holdTimes = data.holdTimes(cell.bin, cell.site);
        // Pure times are read by release, not by bin, so the bins of one release draw from the
        // same times at a site; the holds are the bin's own.
        source->pureTravelTimes = data.pureTravelTimes(releaseId, cell.site);
        if (source->virtualRelease)
            source->pureTimesToVirtual = data.pureTimesToVirtual(releaseId, cell.site);
        // Comes last because the tables are built from the holds and times read above. This source
        // is already in the map by now, so the search there has to pass over it.
        source->makeHeldTimes(sources_);
    }
    return *source;
}

ReplicateInputs::CellSources
ReplicateInputs::sourcesOf(int tagLifeDatasetId, const std::map<CorrectionCell, double>& factors,
                           const CellTimes& times)
{
    const Dataset& data = dataset(tagLifeDatasetId);
    CellSources sources;
    for (const auto& entry : factors) {
        if (data.binIds.count(entry.first.bin))
            sources.emplace_back(entry.first, &source(entry.first, times));
    }
    return sources;
}

// To be called once the sources are read: a table covers only the sources present at the call.
void ReplicateInputs::shareTimesToVirtual()
{
    ReplicateSource::shareTimesToVirtual(sources_);
}

} // namespace sorel
