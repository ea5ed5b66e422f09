/*
 * Forwards the run control's calls to the DataMgr thread. It adds the bookkeeping of connections
 * that last for one run, the preparation before a start, and null checks that turn the manager's
 * result pointers into plain yes or no answers.
 */
#include "app/window/ThreadDataMgrWorker.h"

#include "app/window/WorkerModels.h"
#include "estimation/jobs/VarianceBootstrapper.h"

#include <utility>

namespace sorel {

// Qt 5 threads have no terminated(): finished() ends every data manager run.
void ThreadDataMgrWorker::connectFinished(QObject* receiver, std::function<void()> slot)
{
    QObject::connect(dataMgr_, &QThread::finished, receiver, std::move(slot));
}

// Uses the same signal as connectFinished, but remembers the connection so that disconnectRunEnds
// can break it.
void ThreadDataMgrWorker::connectRunEnd(QObject* receiver, std::function<void()> slot)
{
    runEnds_.append(QObject::connect(dataMgr_, &QThread::finished, receiver, std::move(slot)));
}

void ThreadDataMgrWorker::disconnectRunEnds()
{
    for (const QMetaObject::Connection& runEnd : qAsConst(runEnds_))
        QObject::disconnect(runEnd);
    // Emptied so that a later call handles only connections made since.
    runEnds_.clear();
}

bool ThreadDataMgrWorker::isRunning() const
{
    return dataMgr_->isRunning();
}

void ThreadDataMgrWorker::join()
{
    // Blocks the calling thread until the run has ended, with no time limit.
    dataMgr_->wait();
}

void ThreadDataMgrWorker::cancel()
{
    dataMgr_->cancel();
}

bool ThreadDataMgrWorker::isCanceled() const
{
    return dataMgr_->isCanceled();
}

int ThreadDataMgrWorker::correctionPercent() const
{
    return dataMgr_->correctionPercent();
}

DataMgr::UpdateFlags ThreadDataMgrWorker::dirtyFlags() const
{
    return dataMgr_->dirtyFlags();
}

QStringList ThreadDataMgrWorker::prepareStart(bool handOverCurves, int dataset)
{
    // The worker models are created for every start, also when no curves are handed over and the
    // returned list is empty.
    createWorkerModels();
    if (!handOverCurves)
        return {};
    return handOverSurvivalFunctions(dataMgr_, dataset);
}

void ThreadDataMgrWorker::start(DataMgr::UpdateFlags flags, DataMgr::UpdateFlags heldBack)
{
    dataMgr_->start(flags, heldBack);
}

void ThreadDataMgrWorker::update(DataMgr::UpdateFlags flags)
{
    dataMgr_->update(flags);
}

bool ThreadDataMgrWorker::clear(DataMgr::UpdateFlags flags, QString* error)
{
    return dataMgr_->clear(flags, error);
}

DataMgr::CorrectionGap ThreadDataMgrWorker::correctionGap() const
{
    return dataMgr_->correctionGap();
}

void ThreadDataMgrWorker::updateModeledEstimates()
{
    dataMgr_->updateModeledEstimates();
}

bool ThreadDataMgrWorker::hasModeledEstimates() const
{
    return dataMgr_->modeledEstimates() != nullptr;
}

bool ThreadDataMgrWorker::bootstrapCompleted() const
{
    // The bootstrapper may be null, so it is tested before its last run is asked about.
    return dataMgr_->bootstrapper() && dataMgr_->bootstrapper()->lastRunCompleted();
}

} // namespace sorel
