#pragma once

#include "studydb/queries/CorrectionCell.h"

#include <functional>
#include <map>
#include <set>

namespace sorel {

class BinCurves;
struct CorrectionTables;

// The variances and covariances of a tag-life correction's factors from its two bootstraps:
// the tag-life bootstrap's, plus the part of the full bootstrap's beyond it that a fish missed
// at the site adds, by the chance of missing it there.
class CorrectionVariances {
public:
    using CellMap = std::map<CorrectionCell, double>;
    using PairMap = std::map<CorrectionCellPair, double>;
    // The capture probability of a cell (bin and site ids); not a number for one without.
    using CaptureProbability = std::function<double(int binId, int siteId)>;

    // binCurves is not owned; it must outlive this object.
    CorrectionVariances(const BinCurves& binCurves, CaptureProbability captureProbability);

    // Per cell with data and both variances: t + (1 - p) * max(f - t, 0), t and f the tag-life
    // and full bootstraps' variances and p the cell's capture probability (0 without one), into
    // tables.variances.
    void combineVariances(const std::set<CorrectionCell>& cells, const CellMap& tagLifeVariances,
                          const CellMap& fullVariances, CorrectionTables& tables) const;
    // Per pair of two cells with data, under both orders, into tables.covariances: for cells of
    // one curve with both covariances t + (1 - p1) * (1 - p2) * max(f - t, 0) (0 without a
    // capture probability of either), for cells of two curves 0.
    void combineCovariances(const std::set<CorrectionCellPair>& pairs,
                            const PairMap& tagLifeCovariances, const PairMap& fullCovariances,
                            CorrectionTables& tables) const;

private:
    const BinCurves& binCurves_;
    CaptureProbability captureProbability_;
};

} // namespace sorel
