/*
 * Starts a data-file load chosen by the user and handles the end of load, estimation and bootstrap
 * runs. A load is set up on the GUI thread, from file dialog to readability check, then handed to
 * the load runner. The run type stored at the start steers the end: it selects the load's own
 * completion or cancellation texts, or the estimation's ending. Completed and terminated signals
 * are both checked against the load's committed outcome, so either handler may pass the run to the
 * other.
 */
#include "app/window/RunController.h"

#include "app/window/LoadKinds.h"
#include "app/window/RunHost.h"
#include "app/window/RunOutcome.h"
#include "app/window/RunRules.h"
#include "app/window/RunWorkers.h"
#include "framework/mainwindow/Prompter.h"
#include "numerics/statistics/SplitPath.h"
#include "studydb/settings/SorelSettings.h"

#include <QFile>
#include <QMessageBox>

namespace sorel {

void RunController::loadDataFile(RunType kind)
{
    // A kept load starts again from the top, so the file dialog appears only once the load can
    // run.
    if (deferStart(
            RunAction::Load, [this, kind] { loadDataFile(kind); }, kind))
        return;
    // Each early return below has to undo this; a started load leaves it on.
    host_->setBusy(true);
    SorelSettings* settings = SorelSettings::instance();
    const LoadKind* load = loadKind(kind);
    QString folder;
    if (load) {
        folder = settings->stringValue(load->firstFolder);
        if (folder.isEmpty())
            folder = settings->stringValue(load->secondFolder);
    }
    const QString path = zor::prompter().openFileName(
        host_->dialogParent(), QStringLiteral("Load Data File"), folder,
        QStringLiteral("Text File (*.csv);;Text File (*.txt);;All Files (*.*)"));
    if (path.isEmpty()) {
        host_->setBusy(false);
        return;
    }
    {
        // Opened only to test that it can be read; the block's end closes it before the load
        // starts.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            zor::prompter().message(host_->dialogParent(), QMessageBox::Critical,
                                    QStringLiteral("Capture History input file"),
                                    QStringLiteral("Unable to open \"") + path +
                                        QStringLiteral("\" for reading"),
                                    QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
            host_->setBusy(false);
            return;
        }
    }
    QString name = zor::splitPath(path).second;
    name.remove(QStringLiteral(".csv"));
    if (!load) {
        host_->setBusy(false);
        return;
    }

    const QString label = QString::fromLatin1(load->label);
    showProgress(ProgressOwner::LoadRunner, label, false);
    host_->setRunProgressLabel(label);
    settings->setValue(load->firstFolder, path);
    // Set only after the last early return, so an abandoned dialog leaves the previous run type,
    // and before startLoad, because the run's end finds its load through it.
    runType_ = kind;
    loadRunner_->startLoad(*load, {name, path, host_->studyDesign(), host_->currentDataset()});
}

const LoadKind* RunController::lastLoad() const
{
    return runType_ ? loadKind(*runType_) : nullptr;
}

bool RunController::endsCompleted(bool completed) const
{
    // The outcome is read only when the last run was a load; after an estimation it would be an
    // earlier load's.
    const bool load = lastLoad() != nullptr;
    return runEndsCompleted(load, load && loadRunner_->lastLoadOutcome().committed, completed);
}

// Whether a load ends as completed or as cancelled, whichever signal its runner ended with, is
// runEndsCompleted's.
void RunController::onRunComplete()
{
    // A reset's job ends with its own loop (resetStudy).
    if (resetting_)
        return;
    if (!endsCompleted(true)) {
        onRunTerminated();
        return;
    }
    const LoadKind* load = lastLoad();
    stopProgress(load ? ProgressOwner::LoadRunner : ProgressOwner::DataManager);
    disconnectRunEnd();
    if (load)
        (host_->*load->completed)();
    else if (runType_ && estimationKind(*runType_))
        endEstimationRun(*runType_);
}

void RunController::onRunTerminated()
{
    if (resetting_)
        return;
    // The two handlers call each other, so endsCompleted must never answer false for a completed
    // signal and true for a terminated one in the same state: they would recurse without end.
    if (endsCompleted(false)) {
        onRunComplete();
        return;
    }
    stopProgress(ProgressOwner::LoadRunner);
    disconnectRunEnd();
    if (const LoadKind* load = lastLoad()) {
        QString message = loadRunner_->lastLoadOutcome().error;
        // A load that left no error text is reported as canceled.
        if (message.isEmpty())
            message = QStringLiteral("Data load canceled.");
        host_->err(message);
        host_->critical(message);
        host_->out(QString::fromLatin1(load->canceledText));
    }
    host_->finishRun();
}

} // namespace sorel
