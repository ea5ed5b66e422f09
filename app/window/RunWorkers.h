#pragma once

#include "estimation/jobs/DataMgr.h"
#include "studydb/loaders/LoadOutcome.h"

#include <QString>
#include <QStringList>

#include <functional>

class DataLoader;
class QObject;
class QVariant;

namespace sorel {

struct LoadFile;
struct LoadKind;

// The load runner as the run control drives it: the data-file loads and the reset's slow steps
// run on it, and the data manager's runs report their errors through it. Every call comes on
// the GUI thread.
class LoadWorker {
public:
    virtual ~LoadWorker() = default;

    // slot runs on receiver's thread after every finished() of the runner's thread, as long as
    // receiver lives.
    virtual void connectFinished(QObject* receiver, std::function<void()> slot) = 0;
    virtual bool isRunning() const = 0;
    // Joins the thread right after its finished(); another handler of the same finished() may
    // have joined it and started the next run already.
    virtual void joinEnded() = 0;
    // Asks the running job to stop at its next cancel check.
    virtual void cancel() = 0;
    // The runner's kept error text: emptied before a data-manager start, read at its end.
    virtual void clearErrorMessage() = 0;
    virtual QString errorText() const = 0;

    // Starts a load of the kind on the file: its loader made anew, the kind's loaders of the
    // last load deleted on the runner's thread before it runs.
    virtual void startLoad(const LoadKind& kind, const LoadFile& file) = 0;
    // How the last load started ended; read once the runner has ended its run.
    virtual LoadOutcome lastLoadOutcome() const = 0;
    // The capture-history loader of the last such load (null before the first).
    virtual DataLoader* dataLoader() const = 0;

    // The reset's slow steps (StudyResetJob): run here, returning when they are done; or
    // started on the runner, whose finished() ends them, and joined after it. Both give the
    // database's text of a refused reset, or an empty text.
    virtual QString resetHere(bool all, const QVariant& design) = 0;
    virtual void startReset(bool all, const QVariant& design) = 0;
    virtual QString joinReset() = 0;
};

// The data manager as the run control drives it: its update, estimation and bootstrap runs.
// Every call comes on the GUI thread.
class DataMgrWorker {
public:
    virtual ~DataMgrWorker() = default;

    // slot runs on receiver's thread after every finished() of the data manager's thread, as
    // long as receiver lives.
    virtual void connectFinished(QObject* receiver, std::function<void()> slot) = 0;
    // The same for the end of the run going, until disconnectRunEnds lets every such slot go
    // (and no other).
    virtual void connectRunEnd(QObject* receiver, std::function<void()> slot) = 0;
    virtual void disconnectRunEnds() = 0;
    virtual bool isRunning() const = 0;
    // Joins the thread after its finished(): the run's work is ordered before what follows.
    virtual void join() = 0;
    virtual void cancel() = 0;
    // Whether the last run was cancelled.
    virtual bool isCanceled() const = 0;
    // While a run builds the tag-life correction, which a cancel cannot interrupt: the
    // percentage of its bootstraps' replicates done; -1 at any other time.
    virtual int correctionPercent() const = 0;

    // The stages marked out of date.
    virtual DataMgr::UpdateFlags dirtyFlags() const = 0;
    // Before every start: the set-up models the workers read are made on this thread; with
    // handOverCurves the fitted tag-life curves are handed over for the correction of dataset.
    // Returns the names of the tag-life datasets whose chosen curve could not be fitted.
    virtual QStringList prepareStart(bool handOverCurves, int dataset) = 0;
    // DataMgr::start, DataMgr::update, DataMgr::clear.
    virtual void start(DataMgr::UpdateFlags flags, DataMgr::UpdateFlags heldBack) = 0;
    virtual void update(DataMgr::UpdateFlags flags) = 0;
    virtual bool clear(DataMgr::UpdateFlags flags, QString* error) = 0;

    // Why the last run asked for a tag-life correction built none.
    virtual DataMgr::CorrectionGap correctionGap() const = 0;
    // After an estimation run: its modeled estimates made from the fit, and whether there are
    // any.
    virtual void updateModeledEstimates() = 0;
    virtual bool hasModeledEstimates() const = 0;
    // Whether the last bootstrap ran every iteration.
    virtual bool bootstrapCompleted() const = 0;
};

} // namespace sorel
