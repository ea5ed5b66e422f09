#include "app/window/RunController.h"

#include "app/window/RunHost.h"
#include "app/window/RunWorkers.h"
#include "studydb/settings/StudyDataReset.h"

#include <QEventLoop>

namespace sorel {

QString RunController::resetStudy(bool all, const QVariant& design)
{
    remakeStudyModels();
    // While the window is being built nothing is shown yet, and no worker has started.
    if (!built_)
        return loadRunner_->resetHere(all, design);
    host_->setBusy(true);
    showProgress(ProgressOwner::LoadRunner, QStringLiteral("Resetting..."), true);
    resetting_ = true;
    // The runner's finished() ends the loop; until then this thread handles every event but
    // the user's input, and every action asked for is kept (busyRunners).
    QEventLoop loop;
    loadRunner_->connectFinished(&loop, [&loop] { loop.quit(); });
    loadRunner_->startReset(all, design);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QString refusal = loadRunner_->joinReset();
    resetting_ = false;
    stopProgress(ProgressOwner::LoadRunner);
    host_->setBusy(false);
    // What was kept meanwhile runs once the reset has ended.
    QMetaObject::invokeMethod(
        this, [this] { queue_->resume(); }, Qt::QueuedConnection);
    return refusal;
}

} // namespace sorel
