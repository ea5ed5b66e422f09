#pragma once

#include "studydb/queries/CorrectionCell.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace sorel {

// The results of a tag-life correction, as its four stored tables hold them.
struct CorrectionTables {
    std::map<CorrectionCell, double> estimates;
    std::map<CorrectionCell, double> variances;
    std::map<CorrectionCellPair, double> covariances;
    std::set<CorrectionCell> noDataCells;
};

// A fitted tag-life curve as its tag-life dataset's row records it.
struct StoredCurve {
    int tagLifeDatasetId;
    QString name;
    int truncationCount;
};

// The stored tag-life correction: its four tables, the curves and the bootstrap iteration count
// that describe it, and the one transaction in which they are replaced, so that a crash or a
// refused write leaves the earlier correction whole.
class TagLifeCorrectionStore {
public:
    // Whether the tag-life datasets are marked as having estimates, so that the tables hold
    // the correction of their curves.
    static bool estimatesExist();

    // The stored rows of one dataset; none when a read of them failed, at its start or part
    // way, so that rows read before the failure are never taken for the whole tables.
    static std::optional<CorrectionTables> load(int datasetId);

    // In one transaction: empties the tables first when replace is set, then records each curve
    // (marking its dataset as having estimates), inserts every row of results, and writes the
    // iteration count to tag_life_bootstrap_iterations_used through the settings table; the
    // settings show that count once the commit succeeded. All of it, or, at a refused begin,
    // the first refused write or a refused commit, nothing: false, with *error (when given) the
    // database's text.
    static bool save(const CorrectionTables& results, const std::vector<StoredCurve>& curves,
                     int iterationsUsed, bool replace, QString* error);
};

} // namespace sorel
