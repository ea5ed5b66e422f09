#include "app/window/RunController.h"

#include "app/window/RunHost.h"
#include "app/window/StudyResetJob.h"
#include "framework/jobs/ThreadRunner.h"
#include "studydb/settings/StudyDataReset.h"

#include <QEventLoop>

namespace sorel {

void RunController::resetStudy(bool all, const QVariant& design)
{
    remakeStudyModels();
    StudyResetJob job(all, design, dataMgr_, loadRunner_);
    // While the window is being built nothing is shown yet, and no worker has started.
    if (!built_) {
        job.run();
        return;
    }
    host_->setActionsEnabled(false);
    host_->setSubWindowsEnabled(false);
    showProgress(ProgressOwner::LoadRunner, QStringLiteral("Resetting..."), true);
    resetting_ = true;
    // The runner's finished() ends the loop; until then this thread handles every event but
    // the user's input, and every action asked for is kept (busyRunners).
    QEventLoop loop;
    connect(loadRunner_, &QThread::finished, &loop, &QEventLoop::quit);
    loadRunner_->setRunnable(&job);
    loadRunner_->start(QThread::InheritPriority);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The join right after finished(): the job's work is ordered before what follows.
    loadRunner_->wait();
    resetting_ = false;
    stopProgress(ProgressOwner::LoadRunner);
    host_->setActionsEnabled(true);
    host_->setSubWindowsEnabled(true);
    // What was kept meanwhile runs once the reset has ended.
    QMetaObject::invokeMethod(
        this, [this] { queue_->resume(); }, Qt::QueuedConnection);
}

} // namespace sorel
