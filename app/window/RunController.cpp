#include "app/window/RunController.h"

#include "app/window/RunHost.h"
#include "app/window/RunRules.h"
#include "app/window/RunWorkers.h"
#include "framework/jobs/ThreadRunner.h"

#include <utility>

namespace sorel {

RunController::RunController(LoadWorker* loadRunner, DataMgrWorker* dataMgr,
                             zor::ThreadRunner* reportRunner, RunHost* host, QObject* parent)
    : QObject(parent), loadRunner_(loadRunner), dataMgr_(dataMgr), reportRunner_(reportRunner),
      host_(host), queue_(std::make_unique<RunQueue>([this] { return busyRunners(); }))
{
    // finished() comes just before the thread stops counting as running; another handler of
    // the same finished() may have joined it and started the next run.
    connect(reportRunner_, &QThread::finished, this, [this] {
        reportRunner_->joinEnded();
        resumeAfterJoin();
    });
    loadRunner_->connectFinished(this, [this] {
        loadRunner_->joinEnded();
        resumeAfterJoin();
    });
    // The data manager's end lets the reports run; what the queue keeps besides waits for the
    // run's end to be handled, and resumes when the report run that handler starts has ended.
    dataMgr_->connectFinished(this, [this] {
        dataMgr_->join();
        queue_->resumeReports();
    });
}

RunController::~RunController() = default;

void RunController::resumeAfterJoin()
{
    QMetaObject::invokeMethod(
        this, [this] { queue_->resume(); }, Qt::QueuedConnection);
}

DataLoader* RunController::dataLoader() const
{
    return loadRunner_->dataLoader();
}

bool RunController::defer(RunAction action, std::function<void()> run)
{
    return queue_->defer(action, std::move(run));
}

bool RunController::deferStart(RunAction action, std::function<void()> run,
                               std::optional<RunType> dropRunType)
{
    return queue_->defer(action, std::move(run),
                         [this, dropRunType] { endDroppedStart(dropRunType); });
}

bool RunController::deferUpdate(std::function<void()> run)
{
    return deferStart(RunAction::Update, std::move(run), UpdateStart);
}

int RunController::busyRunners() const
{
    // A reset empties what every worker and every action reads: nothing runs beside it.
    if (resetting_)
        return EveryRunner;
    int busy = (progressOwner_ != ProgressOwner::None || storingRunEnd_) ? RunEndPending : 0;
    if (loadRunner_->isRunning())
        busy |= LoadRunner;
    if (dataMgr_->isRunning())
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
    return loadRunner_->isRunning() || dataMgr_->isRunning() ||
           progressOwner_ != ProgressOwner::None || storingRunEnd_;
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

void RunController::noteReportRun()
{
    if (!isRunPending())
        runType_ = RunType::Report;
}

void RunController::connectRunEnd(void (RunController::*end)())
{
    dataMgr_->connectRunEnd(this, [this, end] { (this->*end)(); });
}

// Only the run's end: the data manager's finished() goes on starting the report lane.
void RunController::disconnectRunEnd()
{
    dataMgr_->disconnectRunEnds();
}

CancelProgress RunController::cancel(const std::function<void()>& alsoCancel)
{
    // A start still waiting for a worker is dropped and ends as its run's cancellation.
    queue_->dropStarts();
    alsoCancel();
    if (loadRunner_->isRunning())
        loadRunner_->cancel();
    if (!dataMgr_->isRunning())
        return cancelProgress(-1);
    dataMgr_->cancel();
    return cancelProgress(dataMgr_->correctionPercent());
}

void RunController::endDroppedStart(std::optional<RunType> runType)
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
