/*
 * Works out where in the random number stream each coming bootstrap replicate starts, so that
 * several can be refitted ahead while results are still taken in sequential order. next() picks
 * replicates, refit() fills one in, and takeCurrent() removes the finished current one, advances
 * the counts by its outcome and drops what has fallen behind. refit() and after() have to consume
 * the same draws, or the starts computed ahead would differ from the sequential ones.
 */
#include "estimation/jobs/ReplicateOutcomeLattice.h"

#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "numerics/linalg/NRError.h"

#include <exception>
#include <numeric>
#include <queue>
#include <set>
#include <utility>

namespace sorel {

// With n curves the outcomes run from 0 to n, hence n + 1 counts.
ReplicateOutcomeLattice::ReplicateOutcomeLattice(const TagLifeCorrection& correction,
                                                 const zor::RandomGenerator& origin)
    : correction_(correction), curveCount_(correction.replicateCurveCount()),
      current_(static_cast<size_t>(curveCount_ + 1), 0), origin_(origin),
      outcomes_(static_cast<size_t>(curveCount_ + 1), 0)
{
}

zor::RandomGenerator ReplicateOutcomeLattice::after(zor::RandomGenerator position,
                                                    int outcome) const
{
    QVector<double> sample;
    // Replays the draws of refit() without fitting: for outcome 1 of three curves, the sample and
    // fish draws of curve 0, then the sample of curve 1. Outcome 3 does not meet the break and
    // consumes the draws of all three.
    for (int curve = 0; curve < curveCount_; ++curve) {
        correction_.drawReplicateSample(curve, sample, position);
        if (curve == outcome)
            break;
        correction_.skipReplicateDraws(curve, position);
    }
    return position;
}

// A replicate other than the current one starts where one of its predecessors with one
// outcome fewer leaves the generator; any of them gives the same place.
TagLifeReplicate& ReplicateOutcomeLattice::at(const Key& key)
{
    const auto found = replicates_.find(key);
    if (found != replicates_.end() && found->second)
        return *found->second;
    auto replicate = std::make_unique<TagLifeReplicate>();
    if (key == current_) {
        replicate->start = origin_;
    } else {
        // Needs a key with no count below the current one, as next() builds them. From current
        // (2,0,1), key (2,1,2) steps back to (2,0,2) and then to the current key, so its start is
        // the origin moved by outcome 2, then by outcome 1.
        size_t outcome = 0;
        while (key[outcome] == current_[outcome])
            ++outcome;
        Key predecessor = key;
        --predecessor[outcome];
        replicate->start = after(at(predecessor).start, static_cast<int>(outcome));
    }
    std::unique_ptr<TagLifeReplicate>& slot = replicates_[key];
    slot = std::move(replicate);
    return *slot;
}

std::unique_ptr<TagLifeReplicate> ReplicateOutcomeLattice::takeCurrent()
{
    // The current replicate must already be fitted, since its reached and after are read below.
    std::unique_ptr<TagLifeReplicate> taken = std::move(replicates_[current_]);
    replicates_.erase(current_);
    const size_t outcome = static_cast<size_t>(taken->reached);
    origin_ = taken->after;
    ++current_[outcome];
    ++outcomes_[outcome];
    // Replicates the run can no longer reach.
    for (auto it = replicates_.begin(); it != replicates_.end();) {
        // Counts do not go down, so a single count below the current key puts a replicate out of
        // reach: once the run is at (2,0,2), (3,0,1) goes and (3,0,2) stays.
        bool behind = false;
        for (size_t s = 0; s < current_.size(); ++s)
            behind = behind || it->first[s] < current_[s];
        if (behind && it->second && it->second->queued) {
            if (!it->second->fitted)
                it->second->abandoned = true;
            retired_.push_back(std::move(it->second));
        }
        it = behind ? replicates_.erase(it) : std::next(it);
    }
    return taken;
}

std::vector<TagLifeReplicate*> ReplicateOutcomeLattice::next(int count)
{
    constexpr int depthLimit = 64;
    constexpr double negligible = 1e-9;
    const double taken = std::accumulate(outcomes_.begin(), outcomes_.end(), 0.0);
    // One is added to each count so that an outcome not yet seen keeps a chance: counts 0, 1 and 5
    // give shares 1/9, 2/9 and 6/9.
    std::vector<double> share;
    for (int outcomeCount : outcomes_)
        share.push_back((outcomeCount + 1.0) / (taken + outcomes_.size()));

    const int base = std::accumulate(current_.begin(), current_.end(), 0);
    std::priority_queue<std::pair<double, Key>> queue;
    std::set<Key> seen{current_};
    queue.push({1.0, current_});
    std::vector<TagLifeReplicate*> chosen;
    while (!queue.empty() && static_cast<int>(chosen.size()) < count) {
        const auto [chance, key] = queue.top();
        queue.pop();
        // A replicate already queued or fitted is not chosen again, but its successors are still
        // explored.
        const auto found = replicates_.find(key);
        if (found == replicates_.end() || !found->second ||
            !(found->second->fitted || found->second->queued))
            chosen.push_back(&at(key));
        // The chance alone would end the search late: a share of 0.9 stays above the cut-off for
        // 196 steps.
        if (std::accumulate(key.begin(), key.end(), 0) - base >= depthLimit)
            continue;
        for (size_t s = 0; s < key.size(); ++s) {
            Key child = key;
            ++child[s];
            // Different orders of the same outcomes multiply to the same chance, so the first path
            // to a key is enough.
            if (chance * share[s] >= negligible && seen.insert(child).second)
                queue.push({chance * share[s], child});
        }
    }
    return chosen;
}

void ReplicateOutcomeLattice::abandonAll()
{
    for (auto& entry : replicates_) {
        if (entry.second)
            entry.second->abandoned = true;
    }
}

void ReplicateOutcomeLattice::refit(const TagLifeCorrection& correction,
                                    TagLifeReplicate& replicate,
                                    const std::vector<std::unique_ptr<SurvivalFunction>>& curves,
                                    QVector<double>& sample)
{
    zor::RandomGenerator generator = replicate.start;
    replicate.reached = 0;
    replicate.drawStarts.clear();
    replicate.curves.clear();
    for (size_t c = 0; c < curves.size(); ++c) {
        const int curve = static_cast<int>(c);
        correction.drawReplicateSample(curve, sample, generator);
        bool refitted = false;
        try {
            refitted = curves[c]->fit(sample);
        } catch (const NR3::NRError&) {
        } catch (const std::exception&) {
        }
        // A failure leaves the generator just after the failed curve's sample, as after() assumes.
        // If the second of three curves fails, reached is 1, one draw start remains and the curve
        // copies are dropped.
        if (!refitted)
            break;
        replicate.drawStarts.push_back(generator);
        replicate.curves.push_back(curves[c]->clone());
        correction.skipReplicateDraws(curve, generator);
        ++replicate.reached;
    }
    if (replicate.reached < static_cast<int>(curves.size()))
        replicate.curves.clear();
    replicate.after = generator;
}

} // namespace sorel
