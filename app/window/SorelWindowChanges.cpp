// Change handling: the answers to the set-up panels' change signals, deleting a tag-life
// dataset, the two resets and closing the window.
#include "app/window/SorelWindow.h"

#include "app/multirun/MultiRunController.h"
#include "app/window/CorrectionReportState.h"
#include "app/window/RunController.h"
#include "app/window/RunRules.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/taglife/TagLifeWidget.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/StudyTransaction.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/queries/TagsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCloseEvent>

#include <utility>

// Each change slot stores the panel model's applied choice in the study database, clears the
// results that depend on it and rebuilds them; a choice that could not be stored changed
// nothing, so nothing is rebuilt. The panels are disabled during runs; a change asked for while
// a worker is still busy is kept whole and handled once it is idle (RunController::deferUpdate),
// so that the database writes and clears never meet a run.

void SorelWindow::onActiveSitesChanged()
{
    if (runControl_->deferUpdate([this] { onActiveSitesChanged(); }))
        return;
    if (auto* model = sorel::ModelRegistry::get<SiteSelectionTableModel>(
            sorel::SiteSelectionModelKind, sorel::IfMissing::Create)) {
        const int dataset = currentDataset();
        if (!storeChoice(QStringLiteral("The active sites"), sorel::SiteSelectionModelKind, [&] {
                return SitesController().setSitesActive(dataset, model->activeFlags());
            }))
            return;
    }
    runControl_->clearResults(sorel::DataMgr::DatasetAndCorrectionStages);
    updateData(sorel::DataMgr::DatasetAndCorrectionStages, false);
}

void SorelWindow::onReleaseMappingChanged()
{
    if (runControl_->deferUpdate([this] { onReleaseMappingChanged(); }))
        return;
    if (!storeReleaseRoles())
        return;
    runControl_->clearResults(sorel::DataMgr::DatasetAndCorrectionStages);
    updateData(sorel::DataMgr::DatasetAndCorrectionStages, false);
}

bool SorelWindow::storeReleaseRoles()
{
    auto* model = sorel::ModelRegistry::get<ReleaseSiteMappingModel>(
        sorel::ReleaseSiteMappingModelKind, sorel::IfMissing::Create);
    return !model ||
           storeChoice(
               QStringLiteral("The release roles"), sorel::ReleaseSiteMappingModelKind, [model] {
                   return GroupsReleasesController().setGroupReleases(model->selectedPairs());
               });
}

bool SorelWindow::storeChoice(const QString& what, int modelKind,
                              const std::function<int()>& writes)
{
    QString error;
    if (sorel::writeInOneTransaction(writes, &error))
        return true;
    err(what + QStringLiteral(" could not be stored: ") + error);
    updateDataModel(modelKind);
    return false;
}

bool SorelWindow::storeAttributeGroupSelection()
{
    const std::function<void()> refused = std::exchange(groupSelectionRefused_, nullptr);
    auto* model = sorel::ModelRegistry::get<sorel::AttributeGroupSelectionTableModel>(
        sorel::AttributeGroupSelectionModelKind, sorel::IfMissing::Create);
    if (!model)
        return true;
    QString error;
    if (TagsController::activated(TagsController().activateAttributeGroups(
            currentDataset(), model->selectedGroups(), &error))) {
        appliedGroupSelection_ = sorel::StoredGroupSelection::read();
        return true;
    }
    err(QStringLiteral("The attribute groups could not be stored: ") + error);
    // The panel stored the refused selection before it announced it.
    appliedGroupSelection_.write();
    model->setDatasetId(currentDataset());
    model->initialize();
    updateWidget(AttributeSelectionWindow);
    setBusy(false);
    if (refused)
        refused();
    return false;
}

void SorelWindow::onAttributeGroupsSelectionChanged()
{
    if (runControl_->deferUpdate([this] { onAttributeGroupsSelectionChanged(); }))
        return;
    if (!storeAttributeGroupSelection())
        return;
    runControl_->clearResults(sorel::DataMgr::DatasetAndCorrectionStages);
    updateData(sorel::DataMgr::DatasetAndCorrectionStages, false);
}

// The new curves reach the data manager with the update run, before its correction stage: a
// hand-over here would mark the correction for rebuilding even when the run leaves it out
// (curves missing for a used tag-life dataset, or no stored estimates yet).
void SorelWindow::onTagLifeCurveChanged()
{
    if (runControl_->deferUpdate([this] { onTagLifeCurveChanged(); }))
        return;
    sorel::setCorrectionReportState(report(sorel::TagLifeReportKind),
                                    TagLifeCorrectionReport::FunctionChanged);
    runControl_->clearResults(sorel::DataMgr::CorrectionStages);
    updateData(sorel::DataMgr::CorrectionStages, false);
}

void SorelWindow::onTagLifeGroupMappingChanged()
{
    if (runControl_->deferUpdate([this] { onTagLifeGroupMappingChanged(); }))
        return;
    if (auto* model = sorel::ModelRegistry::get<TagLifeGroupMappingModel>(
            sorel::TagLifeGroupMappingModelKind, sorel::IfMissing::Create)) {
        const QVector<TagLifeGroupMappingModel::LotTagLife> pairs = model->selectedPairs();
        if (!storeChoice(
                QStringLiteral("The tag life mapping"), sorel::TagLifeGroupMappingModelKind, [&] {
                    if (const int result = LotsController().setTagLifeDatasets(pairs))
                        return result;
                    return BinsController().setTagLifeDatasetsByName(pairs, currentDataset());
                }))
            return;
    }
    runControl_->clearResults(sorel::DataMgr::CorrectionStages);
    updateData(sorel::DataMgr::CorrectionStages, false);
}

// The grids are settings the next fit reads: nothing is rebuilt, but the fit of the earlier
// grids no longer describes the set-up.
void SorelWindow::onFitSetUpChanged()
{
    if (runControl_->defer(sorel::RunAction::FitDrop, [this] { onFitSetUpChanged(); }))
        return;
    markModeledResultsStale();
    runControl_->clearResults(sorel::DataMgr::ModeledEstimation);
    updateNav();
    updateReports();
}

void SorelWindow::onDeleteTagLifeData(int id)
{
    if (runControl_->deferUpdate([this, id] { onDeleteTagLifeData(id); }))
        return;
    TagLifeDatasetsController tagLife;
    QString error;
    if (!tagLife.removeDataset(id, &error)) {
        err(QStringLiteral("The tag life data could not be deleted: ") + error);
        return;
    }
    assignDefaultTagLifeDataset(true);
    if (tagLife.count() == 0) {
        // The panel's plots die with it; the registry and the window data forget them so that
        // new ones are made.
        removeSubWindow(TagLifeWindow);
        for (int plot : {sorel::TagLifeDataPlotKind, sorel::TagLifeByDetPlotKind,
                         sorel::TagLifeByRelPlotKind}) {
            sorel::PlotRegistry::forget(plot);
            setWindowData(plot, nullptr);
        }
    } else if (auto* panel = qobject_cast<TagLifeWidget*>(subWindowWidget(TagLifeWindow))) {
        if (panel->tagLifeDatasetId() == id)
            panel->setTagLifeDatasetId(tagLife.firstId());
    }
    if (auto* model = sorel::ModelRegistry::get<sorel::TagLifeWidgetModel>(
            sorel::TagLifeWidgetModelKind, sorel::IfMissing::Create))
        model->reload();
    if (auto* mapping = sorel::ModelRegistry::get<TagLifeGroupMappingModel>(
            sorel::TagLifeGroupMappingModelKind, sorel::IfMissing::GiveNull))
        mapping->setDatasetId(currentDataset());
    runControl_->clearResults(sorel::DataMgr::CorrectionStages);
    updateData(sorel::DataMgr::CorrectionStages, false);
}

void SorelWindow::onTagLifeDisabledChanged()
{
    updateNav();
    updateData(sorel::DataMgr::EstimationDependencies, true);
    updateReports();
}

void SorelWindow::onResetAll()
{
    if (ask(QStringLiteral("This will delete all loaded data and settings. Continue?")) !=
        QMessageBox::Ok)
        return;
    if (!runControl_->defer(sorel::RunAction::Reset, [this] { resetWithTexts(true); }))
        resetWithTexts(true);
}

void SorelWindow::onResetData()
{
    if (ask(QStringLiteral("This will delete all loaded data. Continue?")) != QMessageBox::Ok)
        return;
    if (!runControl_->defer(sorel::RunAction::Reset, [this] { resetWithTexts(false); }))
        resetWithTexts(false);
}

void SorelWindow::resetWithTexts(bool all)
{
    out(QStringLiteral("Resetting..."));
    if (reset(all))
        out(all ? QStringLiteral("Program reset.") : QStringLiteral("Data reset."));
}

bool SorelWindow::reset(bool all)
{
    return resetToDesign(all, SorelSettings::instance()->value(sorel::StudyTypeKey));
}

bool SorelWindow::resetToDesign(bool all, const QVariant& design)
{
    closeAllSubWindows();
    closeAll();
    sorel::ModelRegistry::clear();
    sorel::PlotRegistry::clear(sorel::OnRemove::Forget);
    // The panels' plots went with their sub-windows.
    for (int plot : {sorel::MixingPlotKind, sorel::TagLifeDataPlotKind, sorel::TagLifeByDetPlotKind,
                     sorel::TagLifeByRelPlotKind})
        setWindowData(plot, nullptr);

    // Every study table but settings, then the settings but the keep list (or all), the design
    // and the analysis defaults written back, and the data manager's results; or, when the
    // database refuses, none of it: the study, its settings and its results stay.
    const QString refusal = runControl_->resetStudy(all, design);
    if (refusal.isEmpty()) {
        dataMgrDataset_ = -1;
        SorelSettings::instance()->setValue(sorel::IsEstimateActiveKey, false);
        appliedGroupSelection_ = sorel::StoredGroupSelection::read();
        // The curves belong to tag-life datasets whose ids the next study's datasets reuse.
        dataMgr_->clearSurvivalFunctions();
        // The tables restart their ids: the next dataset gets a fresh environment even when it
        // has the id of one deleted here.
        dataMgr_->setDataset(-1);
    } else {
        const QString line = QStringLiteral("The study could not be reset: ") + refusal;
        // A reset while the window is being built comes before its output pane.
        if (outputDock())
            err(line);
        else
            QMetaObject::invokeMethod(
                this, [this, line] { err(line); }, Qt::QueuedConnection);
    }
    setDocksVisible(true);
    updateReports();
    updateNav();
    updateReports();
    updateTagLifeNavItems();
    return refusal.isEmpty();
}

void SorelWindow::closeEvent(QCloseEvent* event)
{
    if (runControl_->isWorking() || multiRun_->isRunning()) {
        event->ignore();
        critical(QStringLiteral(
            "Can't exit while processes are active. Please wait until updates are complete."));
        return;
    }
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::GeomMainWindowKey, saveGeometry());
    saveSubWindowGeometry();
    settings->setValue(sorel::CleanExitKey, true);
    event->accept();
}
