#pragma once

#include "framework/jobs/ThreadRunnable.h"

class DataLoader;

namespace sorel {

// A capture-history load with the study writes a new dataset needs: the design's default
// release roles, empty attribute tables and lots and bins pointing to the first tag-life
// dataset. They are written inside the load's own transaction, before its commit, so a crash
// or a refused write never leaves the new dataset without them: a refusal fails the load, which
// keeps the database's text and leaves the study as before. The job runs on the load runner's
// thread, so the window does not wait on the study database when the load ends. How a load that
// committed ends, whatever a late cancel said, is the run control's rule (runEndsCompleted).
class CaptureHistoryLoadJob : public zor::ThreadRunnable {
    Q_OBJECT

public:
    // loader: not owned, made on the same runner; the job gives it the set-up writes.
    CaptureHistoryLoadJob(DataLoader* loader, int design, zor::ThreadRunner* runner);

    void run() override;
    // Whether the dataset was committed with its set-up.
    bool isSetUp() const { return setUp_; }

private:
    DataLoader* loader_;
    bool setUp_ = false;
};

} // namespace sorel
