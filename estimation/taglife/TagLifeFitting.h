#pragma once

#include <QString>

#include <atomic>
#include <vector>

namespace zor {
class Func;
}

namespace sorel {

// Helpers shared by the parametric tag-life fits.
namespace tagLifeFitting {

inline constexpr char tooFewFailureTimes[] =
    "The truncation count leaves no failure time to fit the tag-life curve";

// The number of failure times fitted as failures: all but the truncated ones. A negative
// truncation count truncates nothing.
int failureCount(int timeCount, int truncationCount);
// The truncation count as the likelihoods use it, never negative.
int usableTruncation(int truncationCount);
// Throws NR3::NRError tooFewFailureTimes when no failure time is left to fit.
void requireFailures(int timeCount, int truncationCount);

// Minimises func from parameters with the optimizer of the `optimizer` setting, re-fitting
// until the value changes by no more than `estimation_ending_criterion`; gives up early once
// the thread's abandon flag is set.
void estimateWithSettingsOptimizer(zor::Func& func, std::vector<double>& parameters);

// While one lives, the fits on its thread give up early once its flag is set: for a bootstrap
// refit whose result the run will not take. A fit given up on has no usable result. Scopes
// nest; the innermost holds.
class AbandonScope {
public:
    explicit AbandonScope(const std::atomic<bool>* flag);
    ~AbandonScope();
    AbandonScope(const AbandonScope&) = delete;
    AbandonScope& operator=(const AbandonScope&) = delete;

    // The innermost scope's flag on this thread, or null: what the fits pass their optimizers
    // as the cancel flag.
    static const std::atomic<bool>* flag();

private:
    const std::atomic<bool>* outer_;
};

// While one lives, the fits on its thread use the optimizer text and ending criterion read
// when it was made, so that the thousands of refits of one bootstrap read the settings once
// and all use the same optimizer. Scopes nest; the innermost holds.
class SettingsSnapshot {
public:
    SettingsSnapshot();
    // The values of another snapshot, for the fits of a worker thread that one serves.
    SettingsSnapshot(QString optimizerText, double endingCriterion);
    ~SettingsSnapshot();
    SettingsSnapshot(const SettingsSnapshot&) = delete;
    SettingsSnapshot& operator=(const SettingsSnapshot&) = delete;

    const QString& optimizerText() const { return optimizerText_; }
    double endingCriterion() const { return endingCriterion_; }
    // The innermost snapshot of this thread, or null.
    static const SettingsSnapshot* current();

private:
    QString optimizerText_;
    double endingCriterion_;
    const SettingsSnapshot* outer_;
};

} // namespace tagLifeFitting

} // namespace sorel
