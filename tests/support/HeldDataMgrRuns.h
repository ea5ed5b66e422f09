#pragma once

// Holds a data manager's runs before their first stage while it lives, through the data
// manager's stage hook, so that a test can act while a run is going on: a gate of the run's own,
// never a lock the run takes. At its end the run goes on and is waited for.

#include "estimation/jobs/DataMgr.h"
#include "tests/support/Latch.h"

namespace sorel_test {

class HeldDataMgrRuns {
public:
    // Made between runs, as the hook may only be set then.
    explicit HeldDataMgrRuns(sorel::DataMgr* dataMgr) : dataMgr_(dataMgr)
    {
        dataMgr_->setStageHook([this](int) { released_.wait(); });
    }
    ~HeldDataMgrRuns()
    {
        released_.open();
        dataMgr_->wait();
        dataMgr_->setStageHook(nullptr);
    }
    HeldDataMgrRuns(const HeldDataMgrRuns&) = delete;
    HeldDataMgrRuns& operator=(const HeldDataMgrRuns&) = delete;

private:
    sorel::DataMgr* dataMgr_;
    Latch released_;
};

} // namespace sorel_test
