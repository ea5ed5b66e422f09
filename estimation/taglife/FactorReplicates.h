#pragma once

#include "estimation/taglife/ReplicateInputs.h"
#include "estimation/taglife/SurvivalFunctionMap.h"
#include "studydb/queries/CorrectionCell.h"

#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

namespace zor {
class RandomGenerator;
}

namespace sorel {

class CellTimes;
class SurvivalFunction;
class SurvivalMemo;

// The one replicate of a tag-life correction's factors that every variance bootstrap draws,
// serial or side by side: per curve in dataset id order a refit to a resample of its failure
// times, then the factors of the cells of its dataset's bins redrawn from the fish's times.
// Once prepared it reads only what it was prepared from and what it is given, so that
// replicates may run on any thread at once, each with work, a generator and factors of its own.
class FactorReplicates {
public:
    using CellMap = std::map<CorrectionCell, double>;

    // What one replicate refits and reuses: a curve per tag-life dataset in id order (the
    // correction's own, or copies of them owned here), the resample and the memo of the curve
    // last refitted.
    struct Work {
        std::vector<SurvivalFunction*> curves;
        std::vector<std::unique_ptr<SurvivalFunction>> copies;
        QVector<double> sample;
        std::unique_ptr<SurvivalMemo> memo;
        Work();
        Work(Work&&) noexcept;
        Work& operator=(Work&&) noexcept;
        ~Work();
    };

    FactorReplicates();
    ~FactorReplicates();

    // Reads, through inputs (not owned; it must outlive the replicates), what the replicates
    // of the curves draw from for the cells of factors; the earlier preparation is dropped.
    void prepare(const SurvivalFunctionMap& curves, const CellMap& factors, ReplicateInputs& inputs,
                 const CellTimes& times);
    bool isPrepared() const { return prepared_; }
    // Forgets the preparation, for the next run's curves and factors.
    void clear();
    // The curves prepared, in dataset id order: the numbers replicateCurve takes.
    int curveCount() const { return static_cast<int>(curves_.size()); }

    // Work of the curves themselves, refitted in place.
    static Work ownWork(const SurvivalFunctionMap& curves);
    // Work of copies of the curves, for one worker.
    static Work copiedWork(const SurvivalFunctionMap& curves);

    // Per curve of work in id order, replicateCurve. At the first failed refit false, with its
    // text in *errorText when given.
    bool replicate(Work& work, zor::RandomGenerator& generator, CellMap& factors,
                   QString* errorText) const;
    // The replicate of one curve: a refit of work's curve to a resample of its failure times
    // drawn from generator (an optimizer that gives up fails it), then replicateFactors with
    // the memo of the refitted curve. False, the factors unchanged, when the curve is missing
    // or its refit fails, with its text in *errorText when given.
    bool replicateCurve(int curve, Work& work, zor::RandomGenerator& generator, CellMap& factors,
                        QString* errorText) const;
    // Replaces the factors of the curve's cells in factors by the values of memo (the refitted
    // curve) at the fish's times drawn from generator, in cell order; a cell without times to
    // draw keeps its factor.
    void replicateFactors(int curve, SurvivalMemo& memo, zor::RandomGenerator& generator,
                          CellMap& factors) const;

private:
    // What a replicate draws for one curve, in its order.
    struct Curve {
        const QVector<double>* failureTimes = nullptr;
        ReplicateInputs::CellSources cells;
    };

    std::vector<Curve> curves_;
    bool prepared_ = false;
};

} // namespace sorel
