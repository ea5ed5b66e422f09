#include "app/window/RunController.h"

#include "app/window/CaptureHistoryLoadJob.h"
#include "app/window/LoadWithDisposal.h"
#include "app/window/RunHost.h"
#include "app/window/RunKinds.h"
#include "app/window/RunRules.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "numerics/statistics/SplitPath.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QFile>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace sorel {

void RunController::loadDataFile(int kind)
{
    if (deferStart(
            RunAction::Load, [this, kind] { loadDataFile(kind); }, kind))
        return;
    host_->setActionsEnabled(false);
    host_->setSubWindowsEnabled(false);
    SorelSettings* settings = SorelSettings::instance();
    const LoadKind load = loadKind(kind);
    QString folder;
    if (load.label) {
        folder = settings->stringValue(load.firstFolder);
        if (folder.isEmpty())
            folder = settings->stringValue(load.secondFolder);
    }
    const QString path = zor::prompter().openFileName(
        host_->dialogParent(), QStringLiteral("Load Data File"), folder,
        QStringLiteral("Text File (*.csv);;Text File (*.txt);;All Files (*.*)"));
    if (path.isEmpty()) {
        host_->setActionsEnabled(true);
        host_->setSubWindowsEnabled(true);
        return;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            zor::prompter().message(host_->dialogParent(), QMessageBox::Critical,
                                    QStringLiteral("Capture History input file"),
                                    QStringLiteral("Unable to open \"") + path +
                                        QStringLiteral("\" for reading"),
                                    QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
            host_->setActionsEnabled(true);
            host_->setSubWindowsEnabled(true);
            return;
        }
    }
    QString name = zor::splitPath(path).second;
    name.remove(QStringLiteral(".csv"));
    if (!load.label) {
        host_->setActionsEnabled(true);
        host_->setSubWindowsEnabled(true);
        return;
    }

    showProgress(ProgressOwner::LoadRunner, QString::fromLatin1(load.label), false);
    // The kind's loaders of the last load go with the new run, to be deleted on its thread.
    std::vector<std::unique_ptr<QObject>> spent;
    const auto spend = [&spent](QObject* loader) {
        if (loader)
            spent.emplace_back(loader);
    };
    zor::ThreadRunnable* job = nullptr;
    if (kind == sorel::CaptureHistoryLoadRun) {
        spend(dataLoadJob_);
        spend(dataLoader_);
        dataLoader_ = new DataLoader(loadRunner_);
        dataLoader_->setFile(name, path);
        dataLoadJob_ = new CaptureHistoryLoadJob(dataLoader_, host_->studyDesign(), loadRunner_);
        job = dataLoadJob_;
        lastLoader_ = dataLoader_;
    } else if (kind == sorel::AttributeGroupLoadRun) {
        spend(attributeGroupLoader_);
        attributeGroupLoader_ = new AttributeGroupDataLoader(loadRunner_);
        attributeGroupLoader_->setDatasetId(host_->currentDataset());
        attributeGroupLoader_->setFile(name, path);
        job = attributeGroupLoader_;
        lastLoader_ = attributeGroupLoader_;
    } else {
        spend(tagLifeLoader_);
        tagLifeLoader_ = new TagLifeDataLoader(loadRunner_);
        tagLifeLoader_->setFile(name, path);
        job = tagLifeLoader_;
        lastLoader_ = tagLifeLoader_;
    }
    loadRun_ = std::make_unique<LoadWithDisposal>(job, std::move(spent), loadRunner_);
    loadRunner_->setRunnable(loadRun_.get());
    host_->setRunProgressLabel(QString::fromLatin1(load.label));
    settings->setValue(kind == sorel::TagLifeLoadRun ? PrevTagLifeFileKey : PrevFileKey,
                       path);
    runType_ = kind;
    loadRunner_->start(QThread::InheritPriority);
}

bool RunController::isLoadRun() const
{
    return runType_ == sorel::AttributeGroupLoadRun ||
           runType_ == sorel::CaptureHistoryLoadRun ||
           runType_ == sorel::TagLifeLoadRun;
}

LoadOutcome RunController::loadOutcome() const
{
    return isLoadRun() && lastLoader_ ? lastLoader_->outcome() : LoadOutcome();
}

// Whether a load ends as completed or as cancelled is decided by its commit alone, whichever
// signal its runner ended with: a load that did not commit was rolled back, whatever error it
// kept or reported; one that committed changed the study, whatever a late cancel asked.
void RunController::onRunComplete()
{
    // A reset's job ends with its own loop (resetStudy).
    if (resetting_)
        return;
    const bool load = isLoadRun();
    if (!runEndsCompleted(load, loadOutcome().committed, true)) {
        onRunTerminated();
        return;
    }
    stopProgress(load ? ProgressOwner::LoadRunner : ProgressOwner::DataManager);
    disconnectRunEnd();
    switch (runType_) {
    case sorel::BootstrapRun:
    case sorel::EstimationRun:
        endEstimationRun(runType_);
        break;
    case sorel::CaptureHistoryLoadRun:
    case sorel::AttributeGroupLoadRun:
    case sorel::TagLifeLoadRun:
        host_->onLoadCompleted(runType_);
        break;
    default:
        break;
    }
}

void RunController::onRunTerminated()
{
    if (resetting_)
        return;
    if (runEndsCompleted(isLoadRun(), loadOutcome().committed, false)) {
        onRunComplete();
        return;
    }
    stopProgress(ProgressOwner::LoadRunner);
    disconnectRunEnd();
    if (isLoadRun()) {
        QString message = loadOutcome().error;
        if (message.isEmpty())
            message = QStringLiteral("Data load canceled.");
        host_->err(message);
        host_->critical(message);
        host_->out(loadCanceledText(runType_));
    }
    host_->finishRun();
}

} // namespace sorel
