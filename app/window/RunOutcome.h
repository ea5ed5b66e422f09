#pragma once

#include <QString>

namespace sorel {

// How an estimation or bootstrap run of the data manager ended.
enum class RunOutcome { Completed, Canceled, Failed };

// built: the run's result exists (modeled estimates after an estimation, a bootstrap that ran
// every iteration). A cancel wins over a failure.
RunOutcome runOutcome(bool canceled, bool built);

// The output line of a run that did not complete, for the window's run types 0 (bootstrap)
// and 1 (estimation); error is the job's own error text, empty when it reported none.
QString runEndText(int runType, RunOutcome outcome, const QString& error);

} // namespace sorel
