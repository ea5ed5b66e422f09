/*
 * Registers what the paired design needs corrected: for each bin with active tags its records and
 * cells, then the pairs of cells. The walk goes by release and bin index, which address both the
 * statistics and the release map, so the two must be built alike.
 */
#include "estimation/taglife/PairedReleaseTagLifeCorrection.h"

#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/taglife/ReleaseMap.h"
#include "studydb/queries/TravelTimeData.h"

namespace sorel {

PairedReleaseTagLifeCorrection::PairedReleaseTagLifeCorrection(
    const PairedReleaseStatistics& statistics, const SorelEnvironment& environment,
    const ReleaseMap& releaseMap)
    : TagLifeCorrection(environment, releaseMap), statistics_(statistics),
      timeData_(std::make_unique<TravelTimeData>(-1, QVector<int>()))
{
}

// Defined where TravelTimeData is a complete type, which the unique_ptr needs to delete it.
PairedReleaseTagLifeCorrection::~PairedReleaseTagLifeCorrection() = default;

void PairedReleaseTagLifeCorrection::prepare(const QVector<int>& activeBinIds)
{
    const ReleaseMap& map = releaseMap();
    for (int r = 0; r < map.releaseCount(); ++r) {
        const QVector<int>& bins = map.releaseBinIds()[r];
        const int siteCount = map.releaseSiteIds()[r].size();
        for (int b = 0; b < bins.size(); ++b) {
            if (!activeBinIds.contains(bins[b]))
                continue;
            addRecords(r, b, statistics_.bin(r, b));
            addBinCells(r, b);
            addConsecutivePairs(r, b, 1, siteCount - 1);
            // The partner bins need not hold active tags.
            const int site = map.siteId(r, 1);
            // Starting after b gives each pair once: with three active bins, 0-1, 0-2 and 1-2.
            // Site index 1 is the first site below the release.
            for (int later = b + 1; later < bins.size(); ++later)
                addPair(bins[b], site, bins[later], site);
            if (r == 0 && map.releaseCount() > 1) {
                for (int partner : map.releaseBinIds()[1])
                    addPair(bins[b], site, partner, map.siteId(1, 1));
            }
        }
    }
}

} // namespace sorel
