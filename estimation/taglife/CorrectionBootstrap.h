#pragma once

#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "estimation/taglife/TagLifeFitting.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"

#include <QString>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The replicates of a tag-life correction's two bootstraps and the workers that refit them,
// side by side with the results of one thread.
namespace sorel::correctionBootstrap {

// One replicate of a bootstrap: drawn in the sequential order on the run's thread, fitted on
// any worker, taken in order. The generator's positions after its failure times and after its
// fish's times let the run go on where the sequential run draws next.
struct alignas(64) Replicate {
    QVector<double> sample;
    zor::RandomGenerator afterSample{0};
    zor::RandomGenerator afterDraws{0};
    // Handed to a worker or waiting for one (full bootstrap), and refitted: set by the planner
    // and under the pool's lock.
    bool queued = false;
    bool done = false;
    // Set by the planner once the run will not take the replicate: its refit gives up.
    std::atomic<bool> abandoned{false};
    // Full bootstrap: the curve refitted to the sample, kept until its factors are computed.
    std::unique_ptr<SurvivalFunction> curve;
    bool evaluated = false;
    std::vector<char> drawn;
    bool fitted = false;
    std::exception_ptr error;
    std::vector<double> factors;
};

// The curves the workers of one bootstrap refit: worker 0 refits the caller's own, the others
// clones of it (a curve is not shared between threads), each with its values memo and the
// optimizer settings of the run.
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
    }

    int threads() const { return static_cast<int>(functions_.size()); }

    // The tag-life bootstrap's task: refits the replicate to its sample on the worker's curve
    // and, where the fit succeeds, lets evaluate (memo of the refitted curve, replicate) fill
    // its factors. An exception of the fit is kept in the replicate.
    template <typename Evaluate>
    void fitAndEvaluate(int worker, Replicate& replicate, const Evaluate& evaluate)
    {
        try {
            const tagLifeFitting::SettingsSnapshot settings(optimizerText_, endingCriterion_);
            const tagLifeFitting::AbandonScope abandon(&replicate.abandoned);
            replicate.fitted = functions_[static_cast<size_t>(worker)]->fit(replicate.sample);
            if (replicate.fitted) {
                SurvivalMemo& memo = memos_[static_cast<size_t>(worker)];
                memo.clear();
                evaluate(memo, replicate);
            }
        } catch (...) {
            replicate.error = std::current_exception();
        }
    }

    // The full bootstrap's two kinds of work, a task each: a refit of the replicate on the
    // worker's curve, keeping a copy of the curve when it succeeds (an exception of the fit is
    // kept in the replicate), and the factors of a replicate refitted earlier, which
    // evaluate (memo, replicate) computes.
    void refit(int worker, Replicate& replicate)
    {
        SurvivalFunction& curve = *functions_[static_cast<size_t>(worker)];
        try {
            const tagLifeFitting::SettingsSnapshot settings(optimizerText_, endingCriterion_);
            const tagLifeFitting::AbandonScope abandon(&replicate.abandoned);
            replicate.fitted = curve.fit(replicate.sample);
            if (replicate.fitted)
                replicate.curve = curve.clone();
        } catch (...) {
            replicate.error = std::current_exception();
        }
    }
    template <typename Evaluate>
    void evaluate(int worker, Replicate& replicate, const Evaluate& evaluate)
    {
        SurvivalMemo& memo = memos_[static_cast<size_t>(worker)];
        memo.rebind(*replicate.curve);
        evaluate(memo, replicate);
        replicate.curve.reset();
    }

    // How many replicates to draw ahead of the first not taken: several per worker, so that
    // one slow refit holds up little.
    int drawAhead() const { return 8 * threads(); }

private:
    std::vector<SurvivalFunction*> functions_;
    std::vector<std::unique_ptr<SurvivalFunction>> clones_;
    std::vector<SurvivalMemo> memos_;
    QString optimizerText_;
    double endingCriterion_ = 0.0;
};

// The replicates the full bootstrap may draw next. A failed refit draws no fish times, so the
// replicate drawn after k replicates with m successes among them starts at the same place of
// the generator's sequence whichever of them failed: the replicates form a lattice by (k, m),
// and a replicate fitted ahead stays valid until the run has passed it. The planner fits the
// replicates the run most likely reaches next, by the share of failed refits so far.
class ReplicateLattice {
public:
    ReplicateLattice(const QVector<double>& failureTimes, int drawCount, int iterations)
        : failureTimes_(failureTimes), drawCount_(drawCount), iterations_(iterations)
    {
    }

    // Starts at (0, 0) at the generator's position.
    void start(const zor::RandomGenerator& position)
    {
        replicates_.clear();
        retired_.clear();
        k_ = 0;
        m_ = 0;
        origin_ = position;
    }

    Replicate& current() { return at(k_, m_); }
    // Goes on past the current replicate by its outcome; returns it, moved out of the lattice.
    std::unique_ptr<Replicate> advance(bool success)
    {
        std::unique_ptr<Replicate> passed = std::move(replicates_[{k_, m_}]);
        origin_ = success ? passed->afterDraws : passed->afterSample;
        ++k_;
        m_ += success ? 1 : 0;
        // Replicates the run can no longer reach; those a worker may hold are kept.
        for (auto it = replicates_.begin(); it != replicates_.end();) {
            if (it->first.first >= k_ && it->first.second >= m_) {
                ++it;
                continue;
            }
            if (it->second && it->second->queued && !it->second->done) {
                it->second->abandoned = true;
                retired_.push_back(std::move(it->second));
            }
            it = replicates_.erase(it);
        }
        return passed;
    }

    // The run needs no more refits: those still running give up.
    void abandonAll()
    {
        for (auto& entry : replicates_) {
            if (entry.second)
                entry.second->abandoned = true;
        }
    }

    // Up to count replicates neither fitted nor queued, likeliest to be reached first.
    std::vector<Replicate*> next(int count, double failureChance)
    {
        constexpr int depthLimit = 64;
        constexpr double negligible = 1e-9;
        struct Candidate {
            double chance;
            int k;
            int m;
        };
        std::vector<Candidate> candidates;
        std::vector<double> level{1.0};
        for (int depth = 0; depth < depthLimit; ++depth) {
            std::vector<double> below(level.size() + 1, 0.0);
            for (size_t j = 0; j < level.size(); ++j) {
                const int m = m_ + static_cast<int>(j);
                if (level[j] < negligible || m >= iterations_)
                    continue;
                const auto found = replicates_.find({k_ + depth, m});
                if (found == replicates_.end() || (!found->second->done && !found->second->queued))
                    candidates.push_back({level[j], k_ + depth, m});
                below[j] += level[j] * failureChance;
                below[j + 1] += level[j] * (1.0 - failureChance);
            }
            level.swap(below);
        }
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.chance > b.chance; });
        if (static_cast<int>(candidates.size()) > count)
            candidates.resize(static_cast<size_t>(count));
        std::vector<Replicate*> chosen;
        for (const Candidate& candidate : candidates)
            chosen.push_back(&at(candidate.k, candidate.m));
        return chosen;
    }

private:
    // The replicate after k replicates with m successes, drawn when first asked for.
    Replicate& at(int k, int m)
    {
        const auto found = replicates_.find({k, m});
        if (found != replicates_.end())
            return *found->second;
        zor::RandomGenerator generator = origin_;
        if (k > k_)
            generator = m > m_ && k - 1 - k_ >= m - 1 - m_ ? at(k - 1, m - 1).afterDraws
                                                           : at(k - 1, m).afterSample;
        std::unique_ptr<Replicate>& slot = replicates_[{k, m}];
        slot = std::make_unique<Replicate>();
        Replicate& replicate = *slot;
        zor::resample(failureTimes_, replicate.sample, 0, generator);
        replicate.afterSample = generator;
        for (int i = 0; i < drawCount_; ++i)
            generator.next();
        replicate.afterDraws = generator;
        return replicate;
    }

    const QVector<double>& failureTimes_;
    int drawCount_;
    int iterations_;
    std::map<std::pair<int, int>, std::unique_ptr<Replicate>> replicates_;
    // Replicates the run can no longer reach, kept while a worker may hold them.
    std::vector<std::unique_ptr<Replicate>> retired_;
    int k_ = 0;
    int m_ = 0;
    // Where the current replicate starts.
    zor::RandomGenerator origin_{0};
};

} // namespace sorel::correctionBootstrap
