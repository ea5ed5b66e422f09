#pragma once

#include "framework/jobs/ThreadRunnable.h"

class DataLoader;

namespace sorel {

// A capture-history load followed, when the loader committed its dataset, by the study writes
// a new dataset needs: the design's default release roles, empty attribute tables and lots and
// bins pointing to the first tag-life dataset. The writes run on the load runner's thread, so
// the window does not wait on the study database when the load ends. Once the load has
// committed, the job completes: a cancel during the writes does not end it as cancelled.
class CaptureHistoryLoadJob : public zor::ThreadRunnable {
    Q_OBJECT

public:
    // loader: not owned, made on the same runner.
    CaptureHistoryLoadJob(DataLoader* loader, int design, zor::ThreadRunner* runner);

    void run() override;
    // Whether the dataset was committed and set up.
    bool isSetUp() const { return setUp_; }

private:
    DataLoader* loader_;
    int design_;
    bool setUp_ = false;
};

} // namespace sorel
