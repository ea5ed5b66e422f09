#pragma once

#include "estimation/taglife/SurvivalFunctionMap.h"
#include "studydb/queries/CorrectionCell.h"

#include <functional>
#include <map>
#include <set>

namespace sorel {

class BinCurves;
class CellTimes;
class ReplicateInputs;
class SurvivalFunction;
struct CorrectionTables;

// The two bootstraps of a tag-life correction's factors, curve by curve in dataset id order,
// each giving the sample variances of the curve's cells and the covariances of the pairs whose
// two cells are both the curve's: the tag-life bootstrap refits the curve to resamples of its
// failure times and evaluates the cells' fixed times; the full bootstrap also draws the fish's
// times of every cell of the curve's dataset's bins for each refit.
//
// Every refit is an attempt that draws from a generator of its own, seeded from the
// process-wide generator in attempt order, so what it draws never depends on how the attempts
// before it ended; the attempts are fitted on bootstrapThreadCount() threads with the same
// results, and the same position of the process-wide generator afterwards, as on one. Each
// bootstrap refits the curves in place (the caller puts them back). Too many failed refits in a
// row end a bootstrap with NR3::NRError; an optimizer error in a refit passes on.
class TagLifeBootstraps {
public:
    static constexpr int maxConsecutiveFailures = 50;

    using CellMap = std::map<CorrectionCell, double>;
    using PairMap = std::map<CorrectionCellPair, double>;

    // What both bootstraps read: the curves (not owned), the correction's cells and pairs, its
    // point factors and no-data cells, each bin's curve, the cells' times and the replicates
    // wanted per curve. None is owned; all must outlive the bootstraps. Optionally, progress is
    // told on the calling thread how many replicates of the two bootstraps are done, of
    // replicateCount in all: the tag-life bootstrap's come first, the full one's after them,
    // each curve's after those of the curves before it.
    struct Inputs {
        const SurvivalFunctionMap& curves;
        const std::set<CorrectionCell>& cells;
        const std::set<CorrectionCellPair>& pairs;
        const CorrectionTables& factors;
        const BinCurves& binCurves;
        const CellTimes& times;
        int iterations;
        std::function<void(int done)> progress;
    };

    // The replicates of both bootstraps of the curves: the iterations, per curve, of each.
    static int replicateCount(const SurvivalFunctionMap& curves, int iterations);

    // replicateInputs, not owned, is read for the failure times and the fish's times to draw.
    TagLifeBootstraps(const Inputs& inputs, ReplicateInputs& replicateInputs);

    // Meanwhile, on the calling thread, reads what the full bootstrap draws from.
    void tagLife(CellMap& variances, PairMap& covariances);
    // A cell without times to draw keeps its point factor in every replicate.
    void full(CellMap& variances, PairMap& covariances);

private:
    // The progress of a bootstrap of one curve, `done` replicates taken before it; null when no
    // progress is told.
    std::function<void(int successes)> progressAfter(int done) const;
    // The replicate sources of every cell of a curve's datasets' bins with a factor.
    void readFullSources();
    // Whether the cell has data and its bin the curve: the cells whose replicates a bootstrap
    // of the curve collects.
    bool isCurveCell(const CorrectionCell& cell, const SurvivalFunction& curve) const;

    Inputs inputs_;
    ReplicateInputs& replicateInputs_;
};

} // namespace sorel
