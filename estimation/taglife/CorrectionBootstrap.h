#pragma once

#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "estimation/taglife/TagLifeFitting.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

// The workers that refit the attempts of a tag-life correction's two bootstraps.
namespace sorel::correctionBootstrap {

// The curves the workers of one bootstrap refit: worker 0 refits the caller's own, the others
// clones of it (a curve is not shared between threads), each with its values memo, its sample
// and the optimizer settings of the run.
class FitWorkers {
public:
    FitWorkers(SurvivalFunction& function, int threads)
    {
        const tagLifeFitting::SettingsSnapshot* outer = tagLifeFitting::SettingsSnapshot::current();
        const tagLifeFitting::SettingsSnapshot fresh;
        optimizerText_ = (outer ? outer : &fresh)->optimizerText();
        endingCriterion_ = (outer ? outer : &fresh)->endingCriterion();
        functions_.push_back(&function);
        for (int worker = 1; worker < threads; ++worker) {
            clones_.push_back(function.clone());
            functions_.push_back(clones_.back().get());
        }
        for (SurvivalFunction* curve : functions_)
            memos_.emplace_back(*curve);
        samples_.resize(functions_.size());
    }

    int threads() const { return static_cast<int>(functions_.size()); }

    // An attempt's refit on the worker's curve: a resample of the failure times of their size
    // drawn from generator, fitted until abandoned is set. The memo of the refitted curve, or
    // null when the fit fails; an exception of the fit passes on.
    SurvivalMemo* refit(int worker, const QVector<double>& failureTimes,
                        zor::RandomGenerator& generator, const std::atomic<bool>& abandoned)
    {
        const auto w = static_cast<size_t>(worker);
        QVector<double>& sample = samples_[w];
        sample.resize(0);
        zor::resample(failureTimes, sample, 0, generator);
        const tagLifeFitting::SettingsSnapshot settings(optimizerText_, endingCriterion_);
        const tagLifeFitting::AbandonScope abandon(&abandoned);
        if (!functions_[w]->fit(sample))
            return nullptr;
        memos_[w].clear();
        return &memos_[w];
    }

private:
    std::vector<SurvivalFunction*> functions_;
    std::vector<std::unique_ptr<SurvivalFunction>> clones_;
    std::vector<SurvivalMemo> memos_;
    std::vector<QVector<double>> samples_;
    QString optimizerText_;
    double endingCriterion_ = 0.0;
};

} // namespace sorel::correctionBootstrap
