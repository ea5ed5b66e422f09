#pragma once

#include "estimation/taglife/TimeTable.h"
#include "studydb/queries/CorrectionCell.h"

#include <QVector>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zor {
class RandomGenerator;
}

namespace sorel {

class SurvivalMemo;

// What a replicate of a cell drew: positions in its tables of times with the hold added, or,
// where the fish's holds differ, the times themselves, holds added.
struct CellTimeDraws {
    std::vector<std::uint32_t> travelAt;
    std::vector<std::uint32_t> toVirtualAt;
    QVector<double> travel;
    QVector<double> toVirtual;
};

// What a replicate of a cell draws its fish's times from, once per correction: per fish
// detected at the site its hold, and the pure times of the bin's release to the site (and to
// the virtual release) to draw from. Where the fish's holds are all alike (one activation and
// one release per lot) a drawn time plus the hold depends only on the time drawn, so the sums
// are tables the memo evaluates once per replicate, shared by the cells of a release and site
// with the same hold.
struct ReplicateSource {
    using Sources = std::map<CorrectionCell, std::unique_ptr<ReplicateSource>>;

    int releaseId = 0;
    int siteId = 0;
    bool virtualRelease = false;
    QVector<double> holdTimes;
    QVector<double> pureTravelTimes;
    QVector<double> pureTimesToVirtual;
    std::shared_ptr<const TimeTable> heldTravelTimes;
    std::shared_ptr<const TimeTable> heldTimesToVirtual;
    // Where each of pureTimesToVirtual lies in heldTimesToVirtual once that is a table shared
    // with other sources (null while the table is the source's own, parallel to its times).
    std::shared_ptr<const std::vector<std::uint32_t>> toVirtualPositions;

    // Whether the cell has holds and times to draw from.
    bool drawable() const;
    // Draws one time per hold with replacement, adding the holds; false, drawing nothing, for a
    // cell without holds or times to draw from.
    bool draw(CellTimeDraws& draws, zor::RandomGenerator& generator) const;
    // The factor of what draw drew under the memo's function.
    double factor(const CellTimeDraws& draws, SurvivalMemo& memo) const;

    // The tables of held times, those of another source of the same release, site and hold
    // when there is one.
    void makeHeldTimes(const Sources& others);
    // Gives the sources of each release and hold that draw held times to the virtual release one
    // table of those times, distinct, and each source the positions of its own times in it: a
    // fish's time to the virtual release is the same at every site, so a replicate evaluates
    // each once for all of the release's cells.
    static void shareTimesToVirtual(const Sources& sources);
};

} // namespace sorel
