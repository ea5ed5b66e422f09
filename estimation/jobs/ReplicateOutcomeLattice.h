#pragma once

#include "numerics/statistics/RandomGenerator.h"

#include <QVector>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace sorel {

class SurvivalFunction;
class TagLifeCorrection;

// One variance-bootstrap replicate of a tag-life correction, from one position of the
// generator: its curves refitted in turn until one fails. Fitted on any worker, taken in the
// order the sequential run draws.
struct TagLifeReplicate {
    zor::RandomGenerator start{0};
    // Handed to a worker or waiting for one; then fitted (both set by the run's scheduler).
    bool queued = false;
    bool fitted = false;
    // Set by the scheduler once the run will not take the replicate: its refits give up.
    std::atomic<bool> abandoned{false};
    // The curves refitted before the first failure: all of them for a replicate with factors.
    int reached = 0;
    // Per refitted curve: where the fish's times for its cells are drawn from, and a copy of
    // the refitted curve (kept only when every curve refitted).
    std::vector<zor::RandomGenerator> drawStarts;
    std::vector<std::unique_ptr<SurvivalFunction>> curves;
    // Where the next replicate starts.
    zor::RandomGenerator after{0};
};

// The replicates the variance bootstrap may draw next. A replicate's outcome is the number of
// curves refitted before the first failure; each outcome moves the generator by a fixed number
// of draws (a failed refit draws no fish times and ends the replicate), so where a replicate
// starts depends only on how many replicates before it had each outcome, not on their order.
// The replicates form a lattice keyed by those counts, and a replicate fitted ahead stays valid
// until the run has passed it. The replicates to fit next are those the run most likely reaches
// first, by the shares of the outcomes so far.
class ReplicateOutcomeLattice {
public:
    // The correction's replicate operations are prepared; origin is where the first replicate
    // starts.
    ReplicateOutcomeLattice(const TagLifeCorrection& correction,
                            const zor::RandomGenerator& origin);

    TagLifeReplicate& current() { return at(current_); }
    // Moves the fitted current replicate out and goes on by its outcome.
    std::unique_ptr<TagLifeReplicate> takeCurrent();
    // Up to count replicates neither fitted nor queued, likeliest to be reached first.
    std::vector<TagLifeReplicate*> next(int count);
    // The run needs no more refits: those still running give up.
    void abandonAll();

    // Refits the replicate's curves (curves: a worker's own copies, one per curve) to resamples
    // drawn from its start, as the sequential run does; a fit that fails or throws ends it.
    // Sets everything but fitted.
    static void refit(const TagLifeCorrection& correction, TagLifeReplicate& replicate,
                      const std::vector<std::unique_ptr<SurvivalFunction>>& curves,
                      QVector<double>& sample);

private:
    using Key = std::vector<int>;

    TagLifeReplicate& at(const Key& key);
    // Where a replicate from start with the given outcome leaves the generator.
    zor::RandomGenerator after(zor::RandomGenerator position, int outcome) const;

    const TagLifeCorrection& correction_;
    int curveCount_;
    std::map<Key, std::unique_ptr<TagLifeReplicate>> replicates_;
    // Queued replicates the run can no longer reach, kept while a worker may hold them.
    std::vector<std::unique_ptr<TagLifeReplicate>> retired_;
    Key current_;
    zor::RandomGenerator origin_;
    // How often each outcome was taken.
    std::vector<int> outcomes_;
};

} // namespace sorel
