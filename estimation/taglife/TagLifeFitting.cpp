/*
 * Counts the failure times a tag-life fit may use and runs the fit with the optimizer the settings
 * name. The optimizer text, ending criterion and abandon flag reach the fit through thread-local
 * pointers, which scope objects set on construction and put back on destruction. Scopes must
 * therefore end in reverse order of creation, on the thread that made them.
 */
#include "estimation/taglife/TagLifeFitting.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <algorithm>
#include <utility>

namespace sorel {
namespace tagLifeFitting {

int usableTruncation(int truncationCount)
{
    return std::max(truncationCount, 0);
}

int failureCount(int timeCount, int truncationCount)
{
    // With 10 times, a truncation count of 3 leaves 7 failures, 12 leaves 0 rather than -2, and -3
    // leaves all 10.
    return std::max(timeCount - usableTruncation(truncationCount), 0);
}

void requireFailures(int timeCount, int truncationCount)
{
    if (failureCount(timeCount, truncationCount) < 1)
        throw NR3::NRError(tooFewFailureTimes, 1);
}

namespace {
// Null at the start of each thread, so a worker does not see the snapshot of the thread that
// started it.
thread_local const SettingsSnapshot* currentSnapshot = nullptr;
thread_local const std::atomic<bool>* currentAbandonFlag = nullptr;
} // namespace

AbandonScope::AbandonScope(const std::atomic<bool>* flag) : outer_(currentAbandonFlag)
{
    currentAbandonFlag = flag;
}

AbandonScope::~AbandonScope()
{
    currentAbandonFlag = outer_;
}

const std::atomic<bool>* AbandonScope::flag()
{
    return currentAbandonFlag;
}

SettingsSnapshot::SettingsSnapshot()
    : optimizerText_(SorelSettings::instance()->stringValue(OptimizerKey)),
      endingCriterion_(SorelSettings::instance()->value(EstimationEndingCriterionKey).toDouble()),
      outer_(currentSnapshot)
{
    currentSnapshot = this;
}

SettingsSnapshot::SettingsSnapshot(QString optimizerText, double endingCriterion)
    : optimizerText_(std::move(optimizerText)), endingCriterion_(endingCriterion),
      outer_(currentSnapshot)
{
    currentSnapshot = this;
}

const SettingsSnapshot* SettingsSnapshot::current()
{
    return currentSnapshot;
}

SettingsSnapshot::~SettingsSnapshot()
{
    currentSnapshot = outer_;
}

void estimateWithSettingsOptimizer(zor::Func& func, std::vector<double>& parameters)
{
    if (!currentSnapshot) {
        // The snapshot makes itself current, so the call below finds it and recurses only once.
        const SettingsSnapshot snapshot;
        estimateWithSettingsOptimizer(func, parameters);
        return;
    }
    const auto optimizer = zor::createOptimizerFromString(currentSnapshot->optimizerText());
    zor::Estimator estimator(*optimizer, currentSnapshot->endingCriterion());
    estimator.estimate(func, parameters, AbandonScope::flag());
}

} // namespace tagLifeFitting
} // namespace sorel
