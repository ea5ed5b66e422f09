#pragma once

#include "app/window/RunKinds.h"
#include "app/window/RunQueue.h"
#include "estimation/jobs/DataMgr.h"
#include "app/window/RunRules.h"

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class DataLoader;

namespace zor {
class ThreadRunner;
}

namespace sorel {

class DataMgrWorker;
class LoadWorker;
class RunHost;
struct LoadKind;

// The run control of the main window: the data-file loads on the load runner, the update,
// estimation and bootstrap runs of the data manager, the reset's slow steps, who owns the
// progress dialog, and the actions kept in the run queue while a worker they must not overlap
// is busy. Its decisions are the pure functions of RunRules.h; what it asks of the window is
// RunHost, and of the load runner and the data manager, RunWorkers.h.
//
// The GUI thread never waits for a worker here but to join a thread right after its
// finished() (framework/THREADS.md). A reset's job runs with this thread handling its events
// meanwhile.
class RunController : public QObject {
    Q_OBJECT

public:
    // Who showed the progress dialog: a run's end stops it only when that run owns it.
    enum class ProgressOwner { None, LoadRunner, DataManager };

    // None owned, none null; all must outlive this object.
    RunController(LoadWorker* loadRunner, DataMgrWorker* dataMgr, zor::ThreadRunner* reportRunner,
                  RunHost* host, QObject* parent = nullptr);
    ~RunController() override;

    // The window is built: a reset's job runs on the load runner from now on.
    void setBuilt() { built_ = true; }

    // The run queue (RunQueue.h); defer keeps an action that is not a start, deferStart one
    // whose drop by a Cancel ends as the run of dropRunType would end canceled (an update's
    // dropRunType is UpdateStart, RunRules.h).
    RunQueue* runQueue() const { return queue_.get(); }
    bool defer(RunAction action, std::function<void()> run);
    bool deferStart(RunAction action, std::function<void()> run,
                    std::optional<RunType> dropRunType);
    // deferStart of an update run (RunAction::Update), whose drop ends as a canceled update.
    bool deferUpdate(std::function<void()> run);
    // The mask of the workers busy now and of a run whose end is not handled yet (sorel::Runner
    // flags); all of them during a reset.
    int busyRunners() const;
    // Whether the load runner or the data manager is working, or a start waits for them
    // (closing is refused then).
    bool isWorking() const;
    // Whether a load or data-manager run is working or its end is not handled yet.
    bool isRunPending() const;

    // The progress dialog, shown for a run of owner; stopped only by its owner; claimed
    // without being shown again (a bootstrap's progress comes through the load runner);
    // given up (the multi-run loop cancels it).
    void showProgress(ProgressOwner owner, const QString& label, bool busy);
    void stopProgress(ProgressOwner owner);
    void claimProgress(ProgressOwner owner) { progressOwner_ = owner; }
    void releaseProgress() { progressOwner_ = ProgressOwner::None; }

    // The kind of the run last started, none before the first; a report run is noted only
    // while no load or data-manager run is pending, whose end the run type steers.
    std::optional<RunType> runType() const { return runType_; }
    void noteReportRun();
    // The capture-history loader of the last load (null before the first).
    DataLoader* dataLoader() const;

    // SorelWindow's members of the same names.
    void loadDataFile(RunType kind);
    void onRunComplete();
    void onRunTerminated();
    void updateData(DataMgr::UpdateFlags flags, bool force);
    void startDataMgr(DataMgr::UpdateFlags flags, DataMgr::UpdateFlags heldBack);
    // The data manager's results cleared by mask (DataMgr::clear); stored correction tables
    // that could not be emptied are an error line, and stay marked for the next correction to
    // replace.
    void clearResults(DataMgr::UpdateFlags flags);
    void onDataUpdated();
    bool isReleaseRolesDefined() const;
    void estimate();
    void estimateFullVariance();
    // The end of a run started by estimate (RunType::Estimation) or estimateFullVariance
    // (RunType::Bootstrap).
    void endEstimationRun(RunType runType);
    // A Cancel: drops the kept starts (each ends as its run's cancellation), then asks the
    // running workers to stop; alsoCancel runs between the two (the multi-run loop's). Returns
    // what the progress dialog shows from now on (RunRules.h).
    CancelProgress cancel(const std::function<void()>& alsoCancel);

    // The reset's database steps: the table models made again here, then the rest
    // (StudyResetJob) once the window is built on the load runner, with the window disabled and
    // the busy progress "Resetting...", this thread handling every event but the user's input
    // meanwhile; returns when they are done, with the database's text when it refused the reset
    // (the study and the settings are then as they were), else an empty text. design: the
    // study_type to write back.
    QString resetStudy(bool all, const QVariant& design);

private:
    // After a worker's finished(), once its thread is joined (which also orders the run's work
    // before what follows): goes on with the kept actions once the run's end, posted before,
    // has been handled.
    void resumeAfterJoin();
    // The data manager's next finished() ends the run with end.
    void connectRunEnd(void (RunController::*end)());
    void disconnectRunEnd();
    // The load of the run last started; null when that was no load.
    const LoadKind* lastLoad() const;
    // Whether the run last started ends as completed (RunRules.h), on a completed signal or not.
    bool endsCompleted(bool completed) const;
    void endDroppedStart(std::optional<RunType> runType);
    // After the settings written by a completed run's end have reached the study or been
    // refused: its completion, or that its flag could not be stored.
    void endStoredRun(RunType runType);

    LoadWorker* loadRunner_;
    DataMgrWorker* dataMgr_;
    zor::ThreadRunner* reportRunner_;
    RunHost* host_;
    std::unique_ptr<RunQueue> queue_;
    ProgressOwner progressOwner_ = ProgressOwner::None;
    std::optional<RunType> runType_;
    // The update in progress: whether updateData started a run (an update without a dataset
    // ends without one), whether it was asked for the tag-life correction (a forced update),
    // and whether it left the correction out for a tag-life dataset without a curve.
    bool updateRan_ = false;
    bool correctionAsked_ = false;
    bool curvesUnassigned_ = false;
    bool built_ = false;
    bool resetting_ = false;
    // A completed estimation or bootstrap run waits for its flag to reach the study.
    bool storingRunEnd_ = false;
};

} // namespace sorel
