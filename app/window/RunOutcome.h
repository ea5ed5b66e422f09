#pragma once

#include "app/window/RunKinds.h"
#include "estimation/jobs/DataMgr.h"

#include <QString>

namespace sorel {

// How an estimation or bootstrap run of the data manager ended. NotStored: its result was built
// but the study refused the flag that marks it done.
enum class RunOutcome { Completed, Canceled, Failed, NotStored };

// built: the run's result exists (modeled estimates after an estimation, a bootstrap that ran
// every iteration). A built result completes the run whatever a cancel stopped after it (a fit
// that finished before a bootstrap the cancel stopped); otherwise a cancel wins over a failure.
RunOutcome runOutcome(bool canceled, bool built);

// An estimation or a variance bootstrap run of the data manager.
struct EstimationKind {
    RunType runType;
    bool bootstrap;
    const char* what;      // the first word of the texts of a run that did not complete
    const char* completed; // the text of a run that built its result
    const char* notBuilt;  // what a failed run says when the job kept no error text
    int doneKey;           // the flag of a completed run: the estimation's the window stores, the
                           // bootstrap's its job stores with the count of iterations used
    DataMgr::UpdateFlag mode; // the data manager's update flag that asks for the run
};

// The estimation or bootstrap run of the run type; null for any other run type.
const EstimationKind* estimationKind(RunType runType);

// The text that ends a run of the run type (Bootstrap or Estimation); error is the job's own
// error text, empty when it reported none.
QString runEndText(RunType runType, RunOutcome outcome, const QString& error);

} // namespace sorel
