#include "estimation/taglife/TagLifeBootstraps.h"

#include "estimation/taglife/BinCurves.h"
#include "estimation/taglife/BootstrapAttempts.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/CellReplicates.h"
#include "estimation/taglife/CellTimeTables.h"
#include "estimation/taglife/CellTimes.h"
#include "estimation/taglife/CorrectionBootstrap.h"
#include "estimation/taglife/ReplicateInputs.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/RandomGenerator.h"
#include "studydb/queries/TagLifeCorrectionStore.h"
#include "studydb/queries/TagLifeDatasetsController.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace sorel {

using correctionBootstrap::FitWorkers;

namespace {

constexpr char tagLifeBootstrapFailures[] =
    "Too many consecutive failures during taglife bootstrapping";
const std::string fullBootstrapFailures =
    "Too many consecutive failures during full bootstrapping for ";

// What one bootstrap attempt yields: the factors of the cells it replicates, in their order.
struct AttemptFactors {
    std::vector<double> factors;
};

// The factors of one attempt from the memo of its refitted curve, drawing further from the
// attempt's generator.
using FactorsOfAttempt = std::function<void(SurvivalMemo& memo, zor::RandomGenerator& generator,
                                            std::vector<double>& factors)>;
// Takes the factors of a successful attempt.
using KeepFactors = std::function<void(const std::vector<double>& factors)>;

// One bootstrap of a curve: attempts until `wanted` succeed, each a refit of a worker's copy of
// the curve to a resample of the failure times drawn from the attempt's generator, then its
// factors; the successful attempts' factors are kept in attempt order. Too many failed refits
// in a row end it with NR3::NRError(failureText). The calling thread does `meanwhile` (when
// given) while the attempts run, and tells `progress` (when given) the successes taken, the
// last time all of them.
void runBootstrapAttempts(SurvivalFunction& function, const QVector<double>& failureTimes,
                          int wanted, const FactorsOfAttempt& factorsOf, const KeepFactors& keep,
                          const std::string& failureText,
                          const std::function<void(int successes)>& progress,
                          const std::function<void()>& meanwhile = {})
{
    FitWorkers workers(function, bootstrapThreadCount());
    BootstrapAttemptSteps<AttemptFactors> steps;
    steps.work = [&](int worker, AttemptFactors& attempt, zor::RandomGenerator& generator,
                     const std::atomic<bool>& abandoned) {
        SurvivalMemo* memo = workers.refit(worker, failureTimes, generator, abandoned);
        if (!memo)
            return false;
        factorsOf(*memo, generator, attempt.factors);
        return true;
    };
    steps.take = [&](AttemptFactors& attempt, bool succeeded) {
        if (succeeded)
            keep(attempt.factors);
        return true;
    };
    steps.meanwhile = meanwhile;
    steps.progress = progress;
    if (BootstrapAttempts<AttemptFactors>::run(workers.threads(), wanted,
                                               TagLifeBootstraps::maxConsecutiveFailures, steps))
        throw NR3::NRError(NR3::NRError::keepText(failureText), 1);
    if (progress)
        progress(wanted);
}

} // namespace

TagLifeBootstraps::TagLifeBootstraps(const Inputs& inputs, ReplicateInputs& replicateInputs)
    : inputs_(inputs), replicateInputs_(replicateInputs)
{
}

int TagLifeBootstraps::replicateCount(const SurvivalFunctionMap& curves, int iterations)
{
    return 2 * static_cast<int>(curves.size()) * iterations;
}

std::function<void(int)> TagLifeBootstraps::progressAfter(int done) const
{
    if (!inputs_.progress)
        return {};
    return [this, done](int successes) { inputs_.progress(done + successes); };
}

void TagLifeBootstraps::tagLife(CellMap& variances, PairMap& covariances)
{
    const SurvivalFunctionMap& curves = inputs_.curves;
    int done = 0;
    for (auto it = curves.cbegin(); it != curves.cend(); ++it, done += inputs_.iterations) {
        SurvivalFunction& function = *it.value();
        const ReplicateInputs::Dataset& data = replicateInputs_.dataset(it.key());
        std::vector<CorrectionCell> ownCells;
        std::vector<CellTimeTables::Cell> ownTimes;
        for (const CorrectionCell& cell : inputs_.cells) {
            if (!isCurveCell(cell, function))
                continue;
            ownCells.push_back(cell);
            ownTimes.push_back(
                {cell.bin, inputs_.times.travel(cell), inputs_.times.toVirtual(cell)});
        }
        const CellTimeTables cellTimes(ownTimes);
        CellReplicates replicates;
        runBootstrapAttempts(
            function, data.failureTimes, inputs_.iterations,
            [&](SurvivalMemo& memo, zor::RandomGenerator&, std::vector<double>& factors) {
                factors.reserve(static_cast<std::size_t>(cellTimes.size()));
                for (int c = 0; c < cellTimes.size(); ++c)
                    factors.push_back(cellTimes.factor(c, memo));
            },
            [&](const std::vector<double>& factors) {
                for (size_t c = 0; c < ownCells.size(); ++c)
                    replicates.append(ownCells[c], factors[c]);
            },
            tagLifeBootstrapFailures, progressAfter(done), [this] { readFullSources(); });
        replicates.addVariances(variances);
        replicates.addCovariances(inputs_.pairs, covariances);
    }
}

bool TagLifeBootstraps::isCurveCell(const CorrectionCell& cell, const SurvivalFunction& curve) const
{
    return !inputs_.factors.noDataCells.count(cell) && inputs_.binCurves.of(cell.bin) == &curve;
}

void TagLifeBootstraps::readFullSources()
{
    const SurvivalFunctionMap& curves = inputs_.curves;
    for (auto it = curves.cbegin(); it != curves.cend(); ++it)
        replicateInputs_.sourcesOf(it.key(), inputs_.factors.estimates, inputs_.times);
    replicateInputs_.shareTimesToVirtual();
}

void TagLifeBootstraps::full(CellMap& variances, PairMap& covariances)
{
    TagLifeDatasetsController datasets;
    const SurvivalFunctionMap& curves = inputs_.curves;
    // After the tag-life bootstrap's replicates.
    int done = static_cast<int>(curves.size()) * inputs_.iterations;
    for (auto it = curves.cbegin(); it != curves.cend(); ++it, done += inputs_.iterations) {
        SurvivalFunction& function = *it.value();
        const QString name = datasets.name(it.key());
        const ReplicateInputs::Dataset& data = replicateInputs_.dataset(it.key());
        // The entries of estimates a replicate redraws, in their order, and whether each is one
        // of the function's own cells, whose factors the replicates collect.
        struct Entry {
            CorrectionCell cell;
            double point;
            const ReplicateSource* source;
            bool own;
        };
        std::vector<Entry> entries;
        for (const auto& [cell, source] :
             replicateInputs_.sourcesOf(it.key(), inputs_.factors.estimates, inputs_.times))
            entries.push_back(
                {cell, inputs_.factors.estimates.at(cell), source, isCurveCell(cell, function)});
        replicateInputs_.shareTimesToVirtual();
        CellReplicates replicates;
        runBootstrapAttempts(
            function, data.failureTimes, inputs_.iterations,
            [&](SurvivalMemo& memo, zor::RandomGenerator& generator, std::vector<double>& factors) {
                CellTimeDraws drawn;
                factors.reserve(entries.size());
                for (const Entry& entry : entries)
                    factors.push_back(entry.source->draw(drawn, generator)
                                          ? entry.source->factor(drawn, memo)
                                          : entry.point);
            },
            [&](const std::vector<double>& factors) {
                for (size_t e = 0; e < entries.size(); ++e) {
                    if (entries[e].own)
                        replicates.append(entries[e].cell, factors[e]);
                }
            },
            fullBootstrapFailures + name.toStdString(), progressAfter(done));
        replicates.addVariances(variances);
        replicates.addCovariances(inputs_.pairs, covariances);
    }
}

} // namespace sorel
