#pragma once

#include "estimation/taglife/BinCurves.h"
#include "studydb/queries/CorrectionCell.h"

#include <map>
#include <set>

namespace sorel {

class CellTimes;

// The point factors of a tag-life correction's cells: the mean, over the cell's times, of the
// survival function of the cell's bin at the travel time (in a cell of the virtual release, of
// S(t) / S(v), v the time to the virtual release).
struct PointFactors {
    static constexpr int minTimes = 10;

    BinCurves binCurves;
    // The cells (of the cells given and of both sides of the pairs) with fewer than minTimes
    // times or without a curve: they have no factor.
    std::set<CorrectionCell> noDataCells;
    // One factor per cell given that has data.
    std::map<CorrectionCell, double> estimates;

    // Reads the cells' times; bins says which bins each curve's dataset has.
    static PointFactors compute(const std::set<CorrectionCell>& cells,
                                const std::set<CorrectionCellPair>& pairs, const CellTimes& times,
                                const SurvivalFunctionMap& curves, const TagLifeBins& bins);
};

} // namespace sorel
