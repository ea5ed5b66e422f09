// The window's side of the run control (sorel::RunController): the progress dialog, the
// refresh after a run, what the runs look at in the study, the ends of the three data-file
// loads, cancel, the runner's errors, and the window's dataset helpers.
#include "app/window/SorelWindow.h"

#include "app/multirun/MultiRunController.h"
#include "app/window/RunController.h"
#include "app/window/RunRules.h"
#include "estimation/jobs/DataMgr.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QProgressDialog>

#include <utility>

void SorelWindow::showRunProgress(const QString& label, bool busy)
{
    resetProgress();
    setProgressLabel(label);
    if (busy)
        setProgressBusy();
    else
        progressDialog()->setRange(0, 100);
    showProgress();
}

void SorelWindow::setRunProgressLabel(const QString& label)
{
    setProgressLabel(label);
}

void SorelWindow::stopRunProgress()
{
    stopProgress();
}

void SorelWindow::finishRun()
{
    updateNav();
    updateTagLifeNavItems();
    setBusy(false);
    // Last: the reports' queries hold the study database for a while, and this thread has read
    // what it needs of it by now.
    updateReports();
}

void SorelWindow::loadDataFile(int kind)
{
    runControl_->loadDataFile(static_cast<sorel::RunType>(kind));
}

void SorelWindow::onRunComplete()
{
    runControl_->onRunComplete();
}

void SorelWindow::onRunTerminated()
{
    runControl_->onRunTerminated();
}

bool SorelWindow::groupDefinitionComplete(int dataset) const
{
    return GroupsReleasesController().isGroupDefinitionComplete(
        dataset, design_, SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
}

bool SorelWindow::tagLifeEstimatesExist() const
{
    return TagLifeDatasetsController().estimatesExist();
}

int SorelWindow::tagLifeDatasetCount() const
{
    return TagLifeDatasetsController().count();
}

void SorelWindow::onDataLoaded()
{
    if (runControl_->deferUpdate([this] { onDataLoaded(); }))
        return;
    SorelSettings* settings = SorelSettings::instance();
    // The default release roles, the emptied attribute tables and the lots' and bins' tag-life
    // datasets were written by the load job, after its commit.
    settings->setValue(sorel::CurrentDatsetKey, runControl_->dataLoader()->datasetId());
    setCurrentDataset();
    if (design_ == sorel::SingleReleaseStudy)
        showReleaseSiteWizard();
    clearAttributeData();
    resetDataModelSettings();
    runControl_->clearResults(sorel::DataMgr::DatasetAndCorrectionStages);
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
    setBusy(false);
    // The selection models forget their stored choices and pick their attribute and groups
    // afresh; a stored attribute went with the groups the load replaced (ids are not used
    // again).
    validateSelections();
    SorelSettings* settings = SorelSettings::instance();
    const std::pair<int, int> selections[] = {
        {sorel::AttributeGroupSelectionModelKind, sorel::SelectedAttributeGroupsKey},
        {sorel::MultiRunAttributeGroupSelectionModelKind,
         sorel::SelectedMultiRunAttributeGroupsKey}};
    for (const auto& [kind, key] : selections) {
        auto* model = sorel::ModelRegistry::get<sorel::AttributeGroupSelectionTableModel>(
            kind, sorel::IfMissing::Create);
        settings->remove(key);
        if (model) {
            model->setDatasetId(currentDataset());
            model->initialize();
        }
    }
    // The load made every tag active, which the choice of every group describes until the
    // tags of the new groups are stored. When they are refused that stands, and the results
    // are those of every tag.
    appliedGroupSelection_ = sorel::StoredGroupSelection::read();
    groupSelectionRefused_ = [this] {
        warn(QStringLiteral("Every tag is active and every attribute group is selected."));
        runControl_->clearResults(sorel::DataMgr::DatasetAndCorrectionStages);
        updateData(sorel::DataMgr::DatasetAndCorrectionStages, false);
    };
    onAttributeGroupsSelectionChanged();
}

void SorelWindow::onTagLifeDataLoaded()
{
    if (runControl_->deferUpdate([this] { onTagLifeDataLoaded(); }))
        return;
    if (auto* model = sorel::ModelRegistry::get<sorel::TagLifeWidgetModel>(
            sorel::TagLifeWidgetModelKind, sorel::IfMissing::Create))
        model->reload();
    assignDefaultTagLifeDataset(false);
    if (auto* mapping = sorel::ModelRegistry::get<TagLifeGroupMappingModel>(
            sorel::TagLifeGroupMappingModelKind, sorel::IfMissing::GiveNull))
        mapping->setDatasetId(currentDataset());
    runControl_->clearResults(sorel::DataMgr::CorrectionStages);
    updateData(sorel::DataMgr::CorrectionStages, false);
}

void SorelWindow::onProgressCanceled()
{
    const sorel::CancelProgress shown = runControl_->cancel([this] {
        if (multiRun_->isRunning())
            multiRun_->cancel();
    });
    setProgressLabel(shown.label);
    if (shown.percent < 0)
        setProgressBusy();
    else
        setRunProgress(shown.percent);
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
    if (runControl_->defer(sorel::RunAction::DatasetSwitch, [this] { setCurrentDataset(); }))
        return;
    const int d = currentDataset();
    if (d == dataMgrDataset_)
        return;
    dataMgrDataset_ = d;
    dataMgr_->setDataset(d);
    SorelSettings::instance()->setValue(sorel::IsEstimateActiveKey, false);
}

void SorelWindow::clearAttributeData()
{
    hideSubWindow(AttributeSelectionWindow);
    updateDataModel(sorel::AttributesModelKind);
    updateDataModel(sorel::AttributeGroupSelectionModelKind);
    if (auto* multiRun = sorel::ModelRegistry::get<sorel::AttributeGroupSelectionTableModel>(
            sorel::MultiRunAttributeGroupSelectionModelKind, sorel::IfMissing::GiveNull)) {
        SorelSettings* settings = SorelSettings::instance();
        multiRun->setDatasetId(currentDataset());
        multiRun->setAttributeId(settings->value(sorel::SelectedAttributeKey).toInt());
    }
}

int SorelWindow::currentDataset() const
{
    const int d = sorel::currentDatasetId();
    return d != -1 && DatasetsController().exists(d) ? d : -1;
}

void SorelWindow::assignDefaultTagLifeDataset(bool reassign)
{
    TagLifeDatasetsController().assignFirstToDataset(currentDataset(), reassign);
}
