#include "app/window/RunController.h"

#include "app/window/CaptureHistoryLoadJob.h"
#include "app/window/LoadWithDisposal.h"
#include "app/window/RunHost.h"
#include "app/window/RunRules.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"

#include <utility>

namespace sorel {

RunController::RunController(zor::ThreadRunner* loadRunner, zor::ThreadRunner* reportRunner,
                             RunHost* host, QObject* parent)
    : QObject(parent), loadRunner_(loadRunner), reportRunner_(reportRunner), host_(host),
      queue_(std::make_unique<RunQueue>([this] { return busyRunners(); }))
{
    connect(reportRunner_, &QThread::finished, this, [this] { onWorkerFinished(reportRunner_); });
    connect(loadRunner_, &QThread::finished, this, [this] { onWorkerFinished(loadRunner_); });
}

RunController::~RunController()
{
    delete dataLoadJob_;
    delete dataLoader_;
    delete attributeGroupLoader_;
    delete tagLifeLoader_;
}

void RunController::setDataMgr(DataMgr* dataMgr)
{
    dataMgr_ = dataMgr;
    connect(dataMgr_, &QThread::finished, this, [this] { onWorkerFinished(dataMgr_); });
}

namespace {

// finished() comes just before the thread stops counting as running.
void joinFinished(zor::ThreadRunner* runner)
{
    // Another handler of the same finished() may have joined it and started the next run.
    runner->joinEnded();
}

void joinFinished(DataMgr* dataMgr)
{
    dataMgr->wait();
}

} // namespace

template <class Worker> void RunController::onWorkerFinished(Worker* worker)
{
    joinFinished(worker);
    QMetaObject::invokeMethod(
        this, [this] { queue_->resume(); }, Qt::QueuedConnection);
}

bool RunController::defer(RunAction action, std::function<void()> run)
{
    return queue_->defer(action, std::move(run));
}

bool RunController::deferStart(RunAction action, std::function<void()> run, int dropRunType)
{
    return queue_->defer(action, std::move(run),
                         [this, dropRunType] { endDroppedStart(dropRunType); });
}

int RunController::busyRunners() const
{
    // A reset empties what every worker and every action reads: nothing runs beside it.
    if (resetting_)
        return LoadRunner | DataManagerRunner | ReportRunner;
    int busy = 0;
    if (loadRunner_->isRunning())
        busy |= LoadRunner;
    if (dataMgr_ && dataMgr_->isRunning())
        busy |= DataManagerRunner;
    if (reportRunner_->isRunning())
        busy |= ReportRunner;
    return busy;
}

bool RunController::isWorking() const
{
    return loadRunner_->isRunning() || dataMgr_->isRunning() || queue_->holdsStart();
}

bool RunController::isRunPending() const
{
    // The data manager is made after the first reset of the window's constructor.
    return loadRunner_->isRunning() || (dataMgr_ && dataMgr_->isRunning()) ||
           progressOwner_ != ProgressOwner::None;
}

void RunController::showProgress(ProgressOwner owner, const QString& label, bool busy)
{
    progressOwner_ = owner;
    host_->showRunProgress(label, busy);
}

void RunController::stopProgress(ProgressOwner owner)
{
    if (progressOwner_ != owner)
        return;
    progressOwner_ = ProgressOwner::None;
    host_->stopRunProgress();
}

void RunController::noteReportRun(int reportRunType)
{
    if (!isRunPending())
        runType_ = reportRunType;
}

// Qt 5 threads have no terminated(): finished() ends every data manager run.
void RunController::connectRunEnd(void (RunController::*end)())
{
    connect(dataMgr_, &QThread::finished, this, end);
}

void RunController::disconnectRunEnd()
{
    disconnect(dataMgr_, &QThread::finished, nullptr, nullptr);
}

void RunController::cancel(const std::function<void()>& alsoCancel)
{
    // A start still waiting for a worker is dropped and ends as its run's cancellation.
    queue_->dropStarts();
    alsoCancel();
    if (loadRunner_->isRunning())
        loadRunner_->setCanceled(true);
    if (dataMgr_->isRunning())
        dataMgr_->cancel();
}

void RunController::endDroppedStart(int runType)
{
    const DroppedStartTexts texts = droppedStartTexts(runType);
    if (!texts.err.isEmpty())
        host_->err(texts.err);
    if (!texts.critical.isEmpty())
        host_->critical(texts.critical);
    if (!texts.out.isEmpty())
        host_->out(texts.out);
}

} // namespace sorel
