#pragma once

// Holds a data manager's runs through its stage hook while it lives, so that a test can act
// while a run is going on: a gate of the run's own, never a lock the run takes. At its end every
// run goes on and the run is waited for. Made of the standard library's mutex and condition,
// which ThreadSanitizer sees.

#include "estimation/jobs/DataMgr.h"

#include <QTest>

#include <condition_variable>
#include <mutex>

namespace sorel_test {

class HeldDataMgrRuns {
public:
    // Every call of the hook holds: a run is held before its first stage.
    static constexpr int FirstStage = -1;

    // Made between runs, as the hook may only be set then. stage: the stage flag before which
    // runs are held, 0 for once their last stage has returned, or FirstStage.
    explicit HeldDataMgrRuns(sorel::DataMgr* dataMgr, int stage = FirstStage) : dataMgr_(dataMgr)
    {
        dataMgr_->setStageHook([this, stage](int reached) {
            if (stage != FirstStage && reached != stage)
                return;
            std::unique_lock<std::mutex> lock(mutex_);
            ++unseen_;
            changed_.wait(lock, [this] { return released_ || passes_ > 0; });
            if (!released_)
                --passes_;
        });
    }
    ~HeldDataMgrRuns()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        dataMgr_->wait();
        dataMgr_->setStageHook(nullptr);
    }
    HeldDataMgrRuns(const HeldDataMgrRuns&) = delete;
    HeldDataMgrRuns& operator=(const HeldDataMgrRuns&) = delete;

    // Handles events until a run has been held since the last such wait (failsafe timeout).
    bool waitUntilReached()
    {
        return QTest::qWaitFor(
            [this] {
                std::lock_guard<std::mutex> lock(mutex_);
                if (unseen_ == 0)
                    return false;
                --unseen_;
                return true;
            },
            60000);
    }
    // Lets one held run go on, or the next one to be held.
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++passes_;
        }
        changed_.notify_all();
    }

private:
    sorel::DataMgr* dataMgr_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int unseen_ = 0;
    int passes_ = 0;
    bool released_ = false;
};

} // namespace sorel_test
