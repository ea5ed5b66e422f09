#pragma once

#include "estimation/taglife/ReplicateSource.h"
#include "estimation/taglife/TagLifeBins.h"
#include "studydb/queries/CorrectionCell.h"

#include <QVector>

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace sorel {

class CellTimes;
class SorelEnvironment;

// What the bootstraps' and the variance bootstrap's replicates draw from, read once per
// correction on first use and reused by every replicate: per tag-life dataset its failure
// times and bins, per cell its replicate source.
class ReplicateInputs {
public:
    struct Dataset {
        QVector<double> failureTimes;
        std::set<int> binIds;
    };
    // Cells and their sources, in cell order.
    using CellSources = std::vector<std::pair<CorrectionCell, const ReplicateSource*>>;

    // Not owned; both must outlive this object. bins says which bins are mapped to each
    // tag-life dataset.
    ReplicateInputs(const SorelEnvironment& environment, const TagLifeBins& bins);
    ~ReplicateInputs();

    // The dataset's failure times and the bins mapped to it.
    const Dataset& dataset(int tagLifeDatasetId);
    // The cell's source, its held-time tables shared with the sources read before it.
    const ReplicateSource& source(const CorrectionCell& cell, const CellTimes& times);
    // The sources of the cells of factors whose bins are mapped to the dataset.
    CellSources sourcesOf(int tagLifeDatasetId, const std::map<CorrectionCell, double>& factors,
                          const CellTimes& times);
    // Shares the tables of times to the virtual release among the sources read so far.
    void shareTimesToVirtual();

private:
    const SorelEnvironment& environment_;
    const TagLifeBins& bins_;
    std::map<int, std::unique_ptr<Dataset>> datasets_;
    ReplicateSource::Sources sources_;
};

} // namespace sorel
