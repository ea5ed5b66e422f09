/*
 * Draws bootstrap replicates of the correction factors. prepare records the failure times and cell
 * sources of each curve, ownWork or copiedWork supplies the curves to refit, and replicate then
 * runs through the curves, refitting each before redrawing its cells. The prepared state is only
 * read while replicating; everything that changes lives in the Work, the generator and the factors
 * passed in, which concurrent callers must not share.
 */
#include "estimation/taglife/FactorReplicates.h"

#include "estimation/taglife/ReplicateInputs.h"
#include "estimation/taglife/ReplicateSource.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"

#include <exception>

namespace sorel {

// Defined here because the header only forward-declares SurvivalMemo, and destroying or moving its
// unique_ptr needs the complete type.
FactorReplicates::Work::Work() = default;
FactorReplicates::Work::Work(Work&&) noexcept = default;
FactorReplicates::Work& FactorReplicates::Work::operator=(Work&&) noexcept = default;
FactorReplicates::Work::~Work() = default;

FactorReplicates::FactorReplicates() = default;
FactorReplicates::~FactorReplicates() = default;

void FactorReplicates::prepare(const SurvivalFunctionMap& curves, const CellMap& factors,
                               ReplicateInputs& inputs, const CellTimes& times)
{
    curves_.clear();
    for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
        Curve curve;
        // A pointer into the data held by inputs, not a copy, so that data must stay in place
        // until clear or the next prepare.
        curve.failureTimes = &inputs.dataset(it.key()).failureTimes;
        curve.cells = inputs.sourcesOf(it.key(), factors, times);
        curves_.push_back(std::move(curve));
    }
    // Runs after the loop, when the sources of all the curves have been requested.
    inputs.shareTimesToVirtual();
    prepared_ = true;
}

void FactorReplicates::clear()
{
    curves_.clear();
    prepared_ = false;
}

FactorReplicates::Work FactorReplicates::ownWork(const SurvivalFunctionMap& curves)
{
    Work work;
    // Walks the map in the same order as prepare, so that work.curves[i] matches curves_[i]. The
    // work must come from a map with the same datasets.
    for (SurvivalFunction* function : curves)
        work.curves.push_back(function);
    return work;
}

FactorReplicates::Work FactorReplicates::copiedWork(const SurvivalFunctionMap& curves)
{
    Work work;
    for (const SurvivalFunction* function : curves) {
        // A missing curve keeps its slot as null, since dropping it would shift the later curves
        // against curves_.
        work.copies.push_back(function ? function->clone() : nullptr);
        work.curves.push_back(work.copies.back().get());
    }
    return work;
}

bool FactorReplicates::replicate(Work& work, zor::RandomGenerator& generator, CellMap& factors,
                                 QString* errorText) const
{
    for (int curve = 0; curve < curveCount(); ++curve) {
        // Curves before the failed one have already replaced their factors, so after false the
        // caller must treat factors as partly redrawn.
        if (!replicateCurve(curve, work, generator, factors, errorText))
            return false;
    }
    return true;
}

bool FactorReplicates::replicateCurve(int curve, Work& work, zor::RandomGenerator& generator,
                                      CellMap& factors, QString* errorText) const
{
    SurvivalFunction* refitted = work.curves[static_cast<size_t>(curve)];
    if (!refitted)
        return false;
    work.sample.resize(0);
    zor::resample(*curves_[static_cast<size_t>(curve)].failureTimes, work.sample, 0, generator);
    // An optimizer that gives up on one resample fails that replicate, like a failed
    // covariance step.
    bool fitted = false;
    // Only exceptions derived from std::exception become a failed replicate; others pass on to the
    // caller.
    try {
        fitted = refitted->fit(work.sample);
        if (!fitted && errorText)
            *errorText = refitted->errorText();
    } catch (const std::exception& error) {
        if (errorText)
            *errorText = QString::fromUtf8(error.what());
    }
    if (!fitted)
        return false;
    // The memo is reused from curve to curve, but it must be bound anew after each refit, because
    // values remembered from the previous fit no longer hold.
    if (work.memo)
        work.memo->rebind(*refitted);
    else
        work.memo = std::make_unique<SurvivalMemo>(*refitted);
    replicateFactors(curve, *work.memo, generator, factors);
    return true;
}

void FactorReplicates::replicateFactors(int curve, SurvivalMemo& memo,
                                        zor::RandomGenerator& generator, CellMap& factors) const
{
    CellTimeDraws draws;
    // The cells draw from the generator one after another, following the resample of the curve, so
    // this order is part of what makes a seed reproduce its factors.
    for (const auto& [cell, source] : curves_[static_cast<size_t>(curve)].cells) {
        if (source->draw(draws, generator))
            factors[cell] = source->factor(draws, memo);
    }
}

} // namespace sorel
