/*
 * Lists what the triple design needs corrected: the records, cells and consecutive-site pairs of
 * each active bin, then the pairs between bins. Release and bin indexes address both the release
 * map and the statistics, so the two must agree on their order.
 */
#include "estimation/taglife/TripleReleaseTagLifeCorrection.h"

#include "estimation/environment/SorelEnvironment.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/ReleaseMap.h"
#include "studydb/queries/TravelTimeData.h"

namespace sorel {

TripleReleaseTagLifeCorrection::TripleReleaseTagLifeCorrection(
    const TripleReleaseStatistics& statistics, const SorelEnvironment& environment,
    const ReleaseMap& releaseMap)
    : TagLifeCorrection(environment, releaseMap), statistics_(statistics),
      timeData_(std::make_unique<TravelTimeData>(environment.firstSiteId(),
                                                 environment.virtualReleaseIds()))
{
}

TripleReleaseTagLifeCorrection::~TripleReleaseTagLifeCorrection() = default;

void TripleReleaseTagLifeCorrection::prepare(const QVector<int>& activeBinIds)
{
    const ReleaseMap& map = releaseMap();
    // (bin, its release's first site below the release) of every active bin, release by release.
    QVector<CorrectionCell> firstCells;
    for (int r = 0; r < map.releaseCount(); ++r) {
        const bool actual = isActualRelease(r);
        const int siteCount = map.releaseSiteIds()[r].size();
        for (int b = 0; b < map.releaseBinIds()[r].size(); ++b) {
            const int binId = map.binId(r, b);
            if (!activeBinIds.contains(binId))
                continue;
            if (actual) {
                addRecords(r, b, statistics_.bin(r, b));
                addBinCells(r, b);
                // Index 0 is the release itself here, so four sites give the pairs (1, 2) and (2,
                // 3).
                addConsecutivePairs(r, b, 1, siteCount - 1);
            } else {
                // A V1 row starts at the first active site, whose estimate needs the record from
                // the actual release as well.
                addRecords(r, b, statistics_.bin(r, b), statistics_.actualBin(r, b));
                addBinCells(r, b);
                addConsecutivePairs(r, b, 0, siteCount - 1);
            }
            firstCells.append({binId, map.siteId(r, 1)});
        }
    }
    // Starting j after i pairs every two bins once and none with itself: three bins give (0, 1),
    // (0, 2) and (1, 2).
    for (int i = 0; i < firstCells.size(); ++i) {
        for (int j = i + 1; j < firstCells.size(); ++j)
            addPair(firstCells[i].bin, firstCells[i].site, firstCells[j].bin, firstCells[j].site);
    }
}

} // namespace sorel
