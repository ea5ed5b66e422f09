// Run control: the three data-file loads on the load runner, the end of every run dispatched by
// its run type, cancel, the runner's errors, and the window's dataset helpers.
#include "app/window/SorelWindow.h"

#include "app/multirun/MultiRunController.h"
#include "app/window/CaptureHistoryLoadJob.h"
#include "app/window/LoadWithDisposal.h"
#include "app/window/RunQueue.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "numerics/statistics/SplitPath.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QFile>
#include <QProgressDialog>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct LoadKind {
    const char* label;
    int firstFolder;
    int secondFolder;
};

LoadKind loadKind(int kind)
{
    switch (kind) {
    case SorelWindow::AttributeGroupLoadRun:
        return {"Loading attribute grouping file...", sorel::PrevFileKey,
                sorel::PrevTagLifeFileKey};
    case SorelWindow::CaptureHistoryLoadRun:
        return {"Loading data file...", sorel::PrevFileKey, sorel::PrevTagLifeFileKey};
    case SorelWindow::TagLifeLoadRun:
        return {"Loading tag life data...", sorel::PrevTagLifeFileKey, sorel::PrevFileKey};
    default:
        return {nullptr, -1, -1};
    }
}

} // namespace

void SorelWindow::showRunProgress(ProgressOwner owner, const QString& label, bool busy)
{
    progressOwner_ = owner;
    resetProgress();
    setProgressLabel(label);
    if (busy)
        setProgressBusy();
    else
        progressDialog()->setRange(0, 100);
    showProgress();
}

void SorelWindow::stopRunProgress(ProgressOwner owner)
{
    if (progressOwner_ != owner)
        return;
    progressOwner_ = ProgressOwner::None;
    stopProgress();
}

// Qt 5 threads have no terminated(): finished() ends every data manager run.
void SorelWindow::connectRunEnd(const char* slot)
{
    connect(dataMgr_, SIGNAL(finished()), this, slot);
}

void SorelWindow::disconnectRunEnd()
{
    disconnect(dataMgr_, &QThread::finished, nullptr, nullptr);
}

void SorelWindow::finishRun()
{
    updateNav();
    updateTagLifeNavItems();
    setActionsEnabled(true);
    setSubWindowsEnabled(true);
    // Last: the reports' queries hold the study database for a while, and this thread has read
    // what it needs of it by now.
    updateReports();
}

void SorelWindow::loadDataFile(int kind)
{
    if (runQueue_->defer(
            sorel::RunAction::Load, [this, kind] { loadDataFile(kind); },
            [this, kind] { endDroppedStart(kind); }))
        return;
    setActionsEnabled(false);
    setSubWindowsEnabled(false);
    SorelSettings* settings = SorelSettings::instance();
    const LoadKind load = loadKind(kind);
    QString folder;
    if (load.label) {
        folder = settings->stringValue(load.firstFolder);
        if (folder.isEmpty())
            folder = settings->stringValue(load.secondFolder);
    }
    const QString path = zor::prompter().openFileName(
        this, QStringLiteral("Load Data File"), folder,
        QStringLiteral("Text File (*.csv);;Text File (*.txt);;All Files (*.*)"));
    if (path.isEmpty()) {
        setActionsEnabled(true);
        setSubWindowsEnabled(true);
        return;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            zor::prompter().message(
                this, QMessageBox::Critical, QStringLiteral("Capture History input file"),
                QStringLiteral("Unable to open \"") + path + QStringLiteral("\" for reading"),
                QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
            setActionsEnabled(true);
            setSubWindowsEnabled(true);
            return;
        }
    }
    QString name = zor::splitPath(path).second;
    name.remove(QStringLiteral(".csv"));
    if (!load.label) {
        setActionsEnabled(true);
        setSubWindowsEnabled(true);
        return;
    }

    showRunProgress(ProgressOwner::LoadRunner, QString::fromLatin1(load.label), false);
    // The kind's loaders of the last load go with the new run, to be deleted on its thread.
    std::vector<std::unique_ptr<QObject>> spent;
    const auto spend = [&spent](QObject* loader) {
        if (loader)
            spent.emplace_back(loader);
    };
    zor::ThreadRunnable* job = nullptr;
    if (kind == CaptureHistoryLoadRun) {
        spend(dataLoadJob_);
        spend(dataLoader_);
        dataLoader_ = new DataLoader(runner());
        dataLoader_->setFile(name, path);
        dataLoadJob_ = new sorel::CaptureHistoryLoadJob(dataLoader_, design_, runner());
        job = dataLoadJob_;
    } else if (kind == AttributeGroupLoadRun) {
        spend(attributeGroupLoader_);
        attributeGroupLoader_ = new AttributeGroupDataLoader(runner());
        attributeGroupLoader_->setDatasetId(currentDataset_);
        attributeGroupLoader_->setFile(name, path);
        job = attributeGroupLoader_;
    } else {
        spend(tagLifeLoader_);
        tagLifeLoader_ = new TagLifeDataLoader(runner());
        tagLifeLoader_->setFile(name, path);
        job = tagLifeLoader_;
    }
    loadRun_ = std::make_unique<sorel::LoadWithDisposal>(job, std::move(spent), runner());
    runner()->setRunnable(loadRun_.get());
    setProgressLabel(QString::fromLatin1(load.label));
    settings->setValue(kind == TagLifeLoadRun ? sorel::PrevTagLifeFileKey : sorel::PrevFileKey,
                       path);
    runType_ = kind;
    runner()->start(QThread::InheritPriority);
}

bool SorelWindow::isLoadRun() const
{
    return runType_ == AttributeGroupLoadRun || runType_ == CaptureHistoryLoadRun ||
           runType_ == TagLifeLoadRun;
}

bool SorelWindow::loadCommitted() const
{
    switch (runType_) {
    case CaptureHistoryLoadRun:
        return dataLoader_ && dataLoader_->isCommitted();
    case AttributeGroupLoadRun:
        return attributeGroupLoader_ && attributeGroupLoader_->isCommitted();
    case TagLifeLoadRun:
        return tagLifeLoader_ && tagLifeLoader_->isCommitted();
    default:
        return false;
    }
}

// Whether a load ends as completed or as cancelled is decided by its commit alone, whichever
// signal its runner ended with: a load that did not commit was rolled back, whatever error it
// kept or reported; one that committed changed the study, whatever a late cancel asked.
void SorelWindow::onRunComplete()
{
    // A reset's job ends with its own loop (emptyStudy).
    if (resetting_)
        return;
    const bool load = isLoadRun();
    if (load && !loadCommitted()) {
        onRunTerminated();
        return;
    }
    stopRunProgress(load ? ProgressOwner::LoadRunner : ProgressOwner::DataManager);
    disconnectRunEnd();
    switch (runType_) {
    case BootstrapRun:
        onBootstrapEstimationComplete();
        break;
    case EstimationRun:
        onEstimateComplete();
        break;
    case CaptureHistoryLoadRun:
        onDataLoaded();
        break;
    case AttributeGroupLoadRun:
        onAttributeGroupsLoaded();
        break;
    case TagLifeLoadRun:
        onTagLifeDataLoaded();
        break;
    default:
        break;
    }
}

void SorelWindow::onRunTerminated()
{
    if (resetting_)
        return;
    if (isLoadRun() && loadCommitted()) {
        onRunComplete();
        return;
    }
    stopRunProgress(ProgressOwner::LoadRunner);
    disconnectRunEnd();
    QString message;
    QString canceled;
    switch (runType_) {
    case CaptureHistoryLoadRun:
        message = dataLoader_ ? dataLoader_->errorMessage() : QString();
        canceled = QStringLiteral("Load canceled.");
        break;
    case AttributeGroupLoadRun:
        message = attributeGroupLoader_ ? attributeGroupLoader_->errorMessage() : QString();
        canceled = QStringLiteral("Attribute groups load canceled.");
        break;
    case TagLifeLoadRun:
        message = tagLifeLoader_ ? tagLifeLoader_->errorMessage() : QString();
        canceled = QStringLiteral("Load canceled.");
        break;
    default:
        break;
    }
    if (!canceled.isEmpty()) {
        if (message.isEmpty())
            message = QStringLiteral("Data load canceled.");
        err(message);
        critical(message);
        out(canceled);
    }
    finishRun();
}

void SorelWindow::onDataLoaded()
{
    if (runQueue_->defer(
            sorel::RunAction::Update, [this] { onDataLoaded(); }, [this] { endDroppedStart(-1); }))
        return;
    SorelSettings* settings = SorelSettings::instance();
    // The default release roles, the emptied attribute tables and the lots' and bins' tag-life
    // datasets were written by the load job, after its commit.
    settings->setValue(sorel::CurrentDatsetKey, dataLoader_->datasetId());
    setCurrentDataset();
    if (design_ == sorel::SingleReleaseStudy)
        showReleaseSiteWizard();
    clearAttributeData();
    resetDataModelSettings();
    dataMgr_->clear(sorel::DataMgr::DatasetAndCorrectionStages);
    updateData(sorel::DataMgr::DatasetAndCorrectionStages, false);
}

void SorelWindow::onAttributeGroupsLoaded()
{
    if (subWindow(AttributeSelectionWindow)) {
        updateDataModel(sorel::AttributesModelKind);
        updateDataModel(sorel::AttributeGroupSelectionModelKind);
        updateWidget(AttributeSelectionWindow);
    }
    information(QStringLiteral("Load compelete."));
    out(QStringLiteral("Attributes groups loaded."));
    setActionsEnabled(true);
    setSubWindowsEnabled(true);
    // The selection models forget their stored choices and pick their attribute and groups
    // afresh.
    SorelSettings* settings = SorelSettings::instance();
    const std::pair<int, int> selections[] = {
        {sorel::AttributeGroupSelectionModelKind, sorel::SelectedAttributeGroupsKey},
        {sorel::MultiRunAttributeGroupSelectionModelKind,
         sorel::SelectedMultiRunAttributeGroupsKey}};
    for (const auto& [kind, key] : selections) {
        auto* model =
            sorel::ModelRegistry::get<sorel::AttributeGroupSelectionTableModel>(kind, true);
        settings->remove(key);
        if (model) {
            model->setDatasetId(currentDataset_);
            model->initialize();
        }
    }
    onAttributeGroupsSelectionChanged();
}

void SorelWindow::onTagLifeDataLoaded()
{
    if (runQueue_->defer(
            sorel::RunAction::Update, [this] { onTagLifeDataLoaded(); },
            [this] { endDroppedStart(-1); }))
        return;
    if (auto* model = sorel::ModelRegistry::get<sorel::TagLifeWidgetModel>(
            sorel::TagLifeWidgetModelKind, true))
        model->reload();
    assignDefaultTagLifeDataset(false);
    if (auto* mapping = sorel::ModelRegistry::get<TagLifeGroupMappingModel>(
            sorel::TagLifeGroupMappingModelKind, false))
        mapping->setDatasetId(currentDataset_);
    dataMgr_->clear(sorel::DataMgr::CorrectionStages);
    updateData(sorel::DataMgr::CorrectionStages, false);
}

void SorelWindow::onProgressCanceled()
{
    // A start still waiting for a worker is dropped and ends as its run's cancellation.
    runQueue_->dropStarts();
    if (multiRun_->isRunning())
        multiRun_->cancel();
    if (runner()->isRunning())
        runner()->setCanceled(true);
    if (dataMgr_->isRunning())
        dataMgr_->cancel();
    setProgressLabel(QStringLiteral("Canceling..."));
    setProgressBusy();
    showProgress();
    err(QStringLiteral("Canceling..."));
}

void SorelWindow::onRunError(const QString& text)
{
    if (!multiRun_->isRunning())
        critical(text);
    err(text);
}

void SorelWindow::setCurrentDataset()
{
    if (runQueue_->defer(sorel::RunAction::DatasetSwitch, [this] { setCurrentDataset(); }))
        return;
    const int d = sorel::currentDatasetId(0);
    if (d == currentDataset_)
        return;
    currentDataset_ = d;
    dataMgr_->setDataset(d);
    SorelSettings::instance()->setValue(sorel::IsEstimateActiveKey, false);
}

void SorelWindow::clearAttributeData()
{
    hideSubWindow(AttributeSelectionWindow);
    updateDataModel(sorel::AttributesModelKind);
    updateDataModel(sorel::AttributeGroupSelectionModelKind);
    if (auto* multiRun = sorel::ModelRegistry::get<sorel::AttributeGroupSelectionTableModel>(
            sorel::MultiRunAttributeGroupSelectionModelKind, false)) {
        SorelSettings* settings = SorelSettings::instance();
        multiRun->setDatasetId(sorel::currentDatasetId(0));
        multiRun->setAttributeId(settings->value(sorel::SelectedAttributeKey).toInt());
    }
}

void SorelWindow::assignDefaultTagLifeDataset(bool reassign)
{
    TagLifeDatasetsController().assignFirstToDataset(currentDataset_, reassign);
}
