/*
 * Lets a test step through a run without threads: starting a worker only notes the arguments and
 * marks it running, and the run lasts until the test calls finish(), which clears the mark and
 * calls the connected slots directly. What a worker would report is held in public members that
 * the test sets beforehand. The host writes the orders it gets as text lines into one list, so
 * their sequence can be compared across different kinds of call.
 */
#pragma once
// The run control's counterparts for tests without a study database: a host that records what
// it is asked, and a load runner and a data manager that record their starts and end when the
// test says so.
#include "app/window/LoadKinds.h"
#include "app/window/RunHost.h"
#include "app/window/RunWorkers.h"

#include <QPointer>
#include <QStringList>

#include <utility>
#include <vector>

namespace sorel_test {

// Questions are answered from constants or the public fields and leave no trace; orders are
// appended to calls. With the defaults, curves are assigned, groups complete and estimates
// present, so a test changes only the condition it is about.
class RecordingHost : public sorel::RunHost {
public:
    QWidget* dialogParent() override { return nullptr; }
    int studyDesign() const override { return 1; }
    int currentDataset() const override { return dataset; }
    // Recorded as the window does it: its actions, then its sub-windows.
    void setBusy(bool busy) override
    {
        // The flag is inverted and printed as a digit: setBusy(true) records "actions 0" and
        // "sub-windows 0", setBusy(false) the same words with 1.
        calls << QStringLiteral("actions %1").arg(!busy)
              << QStringLiteral("sub-windows %1").arg(!busy);
    }
    void out(const QString& text) override { calls << QStringLiteral("out ") + text; }
    void err(const QString& text) override { calls << QStringLiteral("err ") + text; }
    void critical(const QString& text) override { calls << QStringLiteral("critical ") + text; }
    void information(const QString& text) override { calls << QStringLiteral("info ") + text; }
    void showRunProgress(const QString& label, bool busy) override
    {
        calls << QStringLiteral("show %1 %2").arg(label).arg(busy);
    }
    void setRunProgressLabel(const QString& label) override
    {
        calls << QStringLiteral("label ") + label;
    }
    void stopRunProgress() override { calls << QStringLiteral("stop"); }
    bool tagLifeCurvesAssigned() const override { return curvesAssigned; }
    bool groupDefinitionComplete(int) const override { return groupsComplete; }
    bool tagLifeEstimatesExist() const override { return estimatesExist; }
    int tagLifeDatasetCount() const override { return tagLifeDatasets; }
    void prepareEstimationRebuild() override { calls << QStringLiteral("rebuild"); }
    void takeUpdatedResults() override { calls << QStringLiteral("updated"); }
    void takeEstimationResults(bool bootstrap) override
    {
        calls << QStringLiteral("estimated %1").arg(bootstrap);
    }
    void onDataLoaded() override { calls << QStringLiteral("data loaded"); }
    void onAttributeGroupsLoaded() override { calls << QStringLiteral("groups loaded"); }
    void onTagLifeDataLoaded() override { calls << QStringLiteral("tag life loaded"); }
    void finishRun() override { calls << QStringLiteral("finish"); }

    int dataset = 2;
    bool curvesAssigned = true;
    bool groupsComplete = true;
    bool estimatesExist = true;
    int tagLifeDatasets = 1;
    QStringList calls;
};

// The slots connected to a worker's finished(), run by finish() while their receiver lives.
class FinishedSlots {
public:
    // Connecting twice keeps two entries, and both run. A null receiver is accepted, but its slot
    // is never called.
    void connect(QObject* receiver, std::function<void()> slot)
    {
        slots_.emplace_back(receiver, std::move(slot));
    }
    void clear() { slots_.clear(); }
    void emitFinished()
    {
        // Works on a copy because a slot may connect or clear while the loop runs, which would
        // invalidate the iteration. A slot added meanwhile therefore waits for the next emission,
        // and one cleared meanwhile still runs in this one.
        const auto connected = slots_;
        for (const auto& [receiver, slot] : connected)
            if (receiver)
                slot();
    }

private:
    // QPointer turns null when its object is destroyed, so a receiver deleted by an earlier slot
    // of the same emission is skipped too.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> slots_;
};

class FakeLoadWorker : public sorel::LoadWorker {
public:
    struct Started {
        sorel::RunType runType;
        sorel::LoadFile file;
    };

    void connectFinished(QObject* receiver, std::function<void()> slot) override
    {
        finished.connect(receiver, std::move(slot));
    }
    bool isRunning() const override { return running; }
    void joinEnded() override { ++joins; }
    void cancel() override { canceled = true; }
    void clearErrorMessage() override { error.clear(); }
    QString errorText() const override { return error; }
    // Leaves canceled and error as they were. A test that starts several loads on one fake sees
    // the values of the earlier ones until it, or clearErrorMessage() for the text, resets them.
    void startLoad(const sorel::LoadKind& kind, const sorel::LoadFile& file) override
    {
        loads.push_back({kind.runType, file});
        running = true;
    }
    LoadOutcome lastLoadOutcome() const override { return end; }
    DataLoader* dataLoader() const override { return nullptr; }
    QString resetHere(bool, const QVariant&) override { return QString(); }
    // A reset is not noted in loads; it shows only in running and is ended by the same finish() as
    // a load.
    void startReset(bool, const QVariant&) override { running = true; }
    QString joinReset() override { return QString(); }

    // The runner's thread ends its run.
    void finish()
    {
        // Cleared before the slots run, so that they find the worker idle. If a slot starts the
        // next load, its running = true stays in force, as nothing clears it afterwards.
        running = false;
        finished.emitFinished();
    }

    bool running = false;
    bool canceled = false;
    int joins = 0;
    QString error;
    LoadOutcome end;
    std::vector<Started> loads;
    FinishedSlots finished;
};

// Keeps two separate slot lists: disconnectRunEnds() empties runEnds only, and slots connected
// through connectFinished() stay for later runs.
class FakeDataMgrWorker : public sorel::DataMgrWorker {
public:
    struct Started {
        int flags;
        int heldBack;
    };

    void connectFinished(QObject* receiver, std::function<void()> slot) override
    {
        finished.connect(receiver, std::move(slot));
    }
    void connectRunEnd(QObject* receiver, std::function<void()> slot) override
    {
        runEnds.connect(receiver, std::move(slot));
    }
    void disconnectRunEnds() override { runEnds.clear(); }
    bool isRunning() const override { return running; }
    void join() override { ++joins; }
    void cancel() override { canceled = true; }
    bool isCanceled() const override { return canceled; }
    int correctionPercent() const override { return correctionDone; }
    sorel::DataMgr::UpdateFlags dirtyFlags() const override
    {
        return sorel::DataMgr::UpdateFlags(QFlag(dirty));
    }
    QStringList prepareStart(bool handOverCurves, int) override
    {
        // The request is noted either way, but the names in unfitted are returned only when curves
        // are handed over.
        handOvers << handOverCurves;
        return handOverCurves ? unfitted : QStringList();
    }
    void start(sorel::DataMgr::UpdateFlags flags, sorel::DataMgr::UpdateFlags heldBack) override
    {
        starts.push_back({flags, heldBack});
        running = true;
    }
    void update(sorel::DataMgr::UpdateFlags flags) override { updates << flags; }
    // Succeeds exactly when clearError is empty. A given error pointer is written in both cases,
    // so a success empties the caller's text; a null pointer is allowed, and the call is recorded
    // whatever the result.
    bool clear(sorel::DataMgr::UpdateFlags flags, QString* error) override
    {
        clears << flags;
        if (error)
            *error = clearError;
        return clearError.isEmpty();
    }
    sorel::DataMgr::CorrectionGap correctionGap() const override { return gap; }
    void updateModeledEstimates() override { ++modeledUpdates; }
    bool hasModeledEstimates() const override { return modeled; }
    bool bootstrapCompleted() const override { return bootstrapped; }

    // The data manager's thread ends its run.
    void finish()
    {
        running = false;
        // The finished slots come first. One of them may call disconnectRunEnds(), and the run-end
        // slots are then not called for this run, since their list is copied only when its own
        // emission begins.
        finished.emitFinished();
        runEnds.emitFinished();
    }

    bool running = false;
    bool canceled = false;
    int joins = 0;
    // The percentage of a correction's replicates done while one is built, else -1.
    int correctionDone = -1;
    // Set by the test alone: neither start() nor finish() clears it, so a run that should leave
    // nothing dirty needs it set to 0 by hand.
    int dirty = 0;
    QStringList unfitted;
    QList<bool> handOvers;
    std::vector<Started> starts;
    QList<int> updates;
    QList<int> clears;
    QString clearError;
    sorel::DataMgr::CorrectionGap gap = sorel::DataMgr::CorrectionGap::None;
    int modeledUpdates = 0;
    bool modeled = false;
    bool bootstrapped = false;
    FinishedSlots finished;
    FinishedSlots runEnds;
};

} // namespace sorel_test
