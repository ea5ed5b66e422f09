#pragma once

#include "studydb/queries/CorrectionCell.h"

#include <QVector>

#include <map>
#include <set>

namespace sorel {

// The replicate factors that one bootstrap of one tag-life dataset draws for its cells, and
// the sample variances and covariances (divisor n - 1) they give.
class CellReplicates {
public:
    void append(const CorrectionCell& cell, double factor);

    // One variance per cell with replicates.
    void addVariances(std::map<CorrectionCell, double>& variances) const;
    // One covariance per pair whose two cells both have replicates, under the pair's own order.
    void addCovariances(const std::set<CorrectionCellPair>& pairs,
                        std::map<CorrectionCellPair, double>& covariances) const;

private:
    std::map<CorrectionCell, QVector<double>> values_;
};

} // namespace sorel
