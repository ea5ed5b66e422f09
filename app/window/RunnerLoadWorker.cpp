/*
 * Runs data-file loads and study resets on one shared thread runner and owns the objects its
 * thread works on. A start builds the job, hands the runner a plain pointer to it and starts the
 * thread; the outcome or refusal is read once that run has ended. Each start replaces a job owned
 * here, so the runner must be idle by then.
 */
#include "app/window/RunnerLoadWorker.h"

#include "app/window/LoadWithDisposal.h"
#include "app/window/StudyResetJob.h"
#include "framework/jobs/ThreadRunner.h"
#include "studydb/loaders/DataLoader.h"

#include <utility>
#include <vector>

namespace sorel {

RunnerLoadWorker::RunnerLoadWorker(zor::ThreadRunner* runner, DataMgr* dataMgr)
    : runner_(runner), dataMgr_(dataMgr)
{
}

RunnerLoadWorker::~RunnerLoadWorker() = default;

void RunnerLoadWorker::connectFinished(QObject* receiver, std::function<void()> slot)
{
    QObject::connect(runner_, &QThread::finished, receiver, std::move(slot));
}

bool RunnerLoadWorker::isRunning() const
{
    return runner_->isRunning();
}

void RunnerLoadWorker::joinEnded()
{
    runner_->joinEnded();
}

void RunnerLoadWorker::cancel()
{
    runner_->setCanceled(true);
}

void RunnerLoadWorker::clearErrorMessage()
{
    runner_->clearErrorMessage();
}

QString RunnerLoadWorker::errorText() const
{
    return QString::fromStdString(runner_->errorText());
}

void RunnerLoadWorker::startLoad(const LoadKind& kind, const LoadFile& file)
{
    // The kind's loaders of the last load go with the new run, to be deleted on its thread.
    std::vector<std::unique_ptr<QObject>> spent;
    // The first load of a kind creates an empty entry here, which leaves nothing to dispose of.
    // Later ones move the old objects out before the assignment below would destroy them on the
    // calling thread.
    LoadObjects& load = loads_[kind.runType];
    if (load.wrapper)
        spent.push_back(std::move(load.wrapper));
    if (load.loader)
        spent.push_back(std::move(load.loader));
    load = kind.makeLoad(file, runner_);
    // A plain pointer into loads_: it stays valid when another kind is loaded, and a new load of
    // the same kind resets it here.
    lastLoader_ = load.loader.get();
    loadRun_ = std::make_unique<LoadWithDisposal>(load.job(), std::move(spent), runner_);
    runner_->setRunnable(loadRun_.get());
    runner_->start(QThread::InheritPriority);
}

LoadOutcome RunnerLoadWorker::lastLoadOutcome() const
{
    return lastLoader_ ? lastLoader_->outcome() : LoadOutcome();
}

DataLoader* RunnerLoadWorker::dataLoader() const
{
    const auto load = loads_.find(RunType::CaptureHistoryLoad);
    if (load == loads_.end())
        return nullptr;
    return qobject_cast<DataLoader*>(load->second.loader.get());
}

QString RunnerLoadWorker::resetHere(bool all, const QVariant& design)
{
    // The job runs on the calling thread, which blocks until it is done; the runner is not
    // started.
    StudyResetJob reset(all, design, dataMgr_, runner_);
    reset.run();
    return reset.refusal();
}

void RunnerLoadWorker::startReset(bool all, const QVariant& design)
{
    reset_ = std::make_unique<StudyResetJob>(all, design, dataMgr_, runner_);
    runner_->setRunnable(reset_.get());
    runner_->start(QThread::InheritPriority);
}

QString RunnerLoadWorker::joinReset()
{
    // The join right after finished(): the job's work is ordered before what follows.
    runner_->wait();
    // Copied out before the job that holds it is destroyed.
    const QString refusal = reset_->refusal();
    reset_.reset();
    return refusal;
}

} // namespace sorel
