// Update and estimation runs of the data manager: updateData and its end, "Compute",
// "Estimate Full Variance", the tag correction table, the optimizer settings and the data
// manager's error reports.
#include "app/window/SorelWindow.h"

#include "app/window/CorrectionReportState.h"
#include "app/window/RunOutcome.h"
#include "app/window/RunQueue.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "numerics/dialog/OptimizerSetupDialog.h"
#include "panels/models/StudyIndex.h"
#include "reports/registry/OutputKinds.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QInputDialog>

#include <utility>

namespace {

// The number of bootstrap iterations, asked between 100 and 1000000 in steps of 100.
bool askIterations(QWidget* parent, const QString& title, int initial, int* iterations)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(QStringLiteral("Enter the number of bootstrap iterations"));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(100, 1000000);
    dialog.setIntStep(100);
    dialog.setIntValue(initial);
    if (zor::prompter().exec(&dialog) != QDialog::Accepted)
        return false;
    *iterations = dialog.intValue();
    return true;
}

bool correctionsDisabled()
{
    return SorelSettings::instance()->value(sorel::TagLifeCorrectionsDisabledKey).toBool();
}

// Why a run that was asked for a tag-life correction built none; empty when it built one, or
// when the run already said why (its error, or the cancel).
QString noCorrectionText(sorel::DataMgr::CorrectionGap gap)
{
    using Gap = sorel::DataMgr::CorrectionGap;
    switch (gap) {
    case Gap::NoStatistics:
        return QStringLiteral("No tag life correction was built: the capture history "
                              "statistics are not available.");
    case Gap::NoCurves:
        return QStringLiteral("No tag life correction was built: no tag life curve could be "
                              "fit to the tag life data.");
    case Gap::NoBins:
        return QStringLiteral("No tag life correction was built: the dataset has no bins.");
    case Gap::None:
    case Gap::Failed:
    case Gap::Canceled:
        break;
    }
    return QString();
}

const QString CurvesNotAssignedText =
    QStringLiteral("No tag life correction was built: a tag life dataset used by the dataset's "
                   "bins has no tag life curve assigned.");

} // namespace

void SorelWindow::startDataMgr(int flags)
{
    startDataMgr(flags, 0);
}

void SorelWindow::startDataMgr(int flags, int heldBack)
{
    if (runQueue_->defer(sorel::RunAction::DataMgrStart,
                         [this, flags, heldBack] { startDataMgr(flags, heldBack); }))
        return;
    sorel::createWorkerModels();
    // The estimation-dependency stage builds the correction from the curves it holds: it gets
    // the applied ones whenever it runs in this start (also on a flag a cancelled run left).
    // A start that only fits or bootstraps keeps the correction it has (handing over would
    // delete it), and one that holds the stage back hands nothing over.
    const int stages = (flags | dataMgr_->dirtyFlags()) & ~heldBack;
    if (stages & sorel::DataMgr::EstimationDependencies) {
        const QStringList unfitted = sorel::handOverSurvivalFunctions(dataMgr_, currentDataset_);
        for (const QString& name : unfitted)
            err(QStringLiteral("The tag life curve of \"") + name +
                QStringLiteral("\" cannot be fit: the dataset is left out of the tag life "
                               "correction."));
    }
    runner()->clearErrorMessage();
    dataMgr_->start(flags, heldBack);
}

void SorelWindow::updateData(int flags, bool force)
{
    if (runQueue_->defer(
            sorel::RunAction::Update, [this, flags, force] { updateData(flags, force); },
            [this] { endDroppedStart(-1); }))
        return;
    SorelSettings* settings = SorelSettings::instance();
    if (sorel::currentDatasetId(0) == -1) {
        onDataUpdated();
        return;
    }
    if (!GroupsReleasesController().isGroupDefinitionComplete(
            currentDataset_, design_, settings->value(sorel::UsingVirtualReleaseKey).toBool())) {
        err(QStringLiteral("Release group definition is incomplete or invalid."));
        setActionsEnabled(true);
        setSubWindowsEnabled(true);
        return;
    }
    // A forced run was asked for the correction: when it ends without one it says why.
    correctionAsked_ = force && (flags & sorel::DataMgr::EstimationDependencies);
    curvesUnassigned_ = false;
    // Leaving the tag-life stages out holds them back whatever the data manager still has
    // marked (a correction a cancel stopped waits for the next run that asks for it).
    int heldBack = 0;
    const bool disabled = correctionsDisabled();
    if (!tagLifeCurvesAssigned() && !disabled) {
        dataMgr_->clear(sorel::DataMgr::CorrectionStages);
        flags &= ~sorel::DataMgr::CorrectionStages;
        heldBack = sorel::DataMgr::CorrectionStages;
        curvesUnassigned_ = true;
    }
    setActionsEnabled(false);
    setSubWindowsEnabled(false);
    out(QStringLiteral("Updating..."));
    connectRunEnd(SLOT(onDataUpdated()));
    showRunProgress(ProgressOwner::DataManager, QStringLiteral("Updating..."), true);
    if (flags & sorel::DataMgr::EstimationDependencies) {
        sorel::setCorrectionReportState(report(sorel::TagLifeReportKind),
                                        TagLifeCorrectionReport::Updating);
        settings->setValue(sorel::IsEstimateActiveKey, false);
        settings->setValue(sorel::IsBootstrapActiveKey, false);
        closeReport(sorel::ModeledReportKind);
        closeReport(sorel::ModeledCovarReportKind);
        closeReport(sorel::ModeledCumReportKind);
        hideSubWindow(ConstrainParamsWindow);
        hideSubWindow(CommonParamsWindow);
    }
    if (!TagLifeDatasetsController().estimatesExist() && !force && !disabled) {
        flags &= ~sorel::DataMgr::CorrectionStages;
        heldBack = sorel::DataMgr::CorrectionStages;
    }
    updateRan_ = true;
    startDataMgr(flags, heldBack);
}

void SorelWindow::endDroppedStart(int runType)
{
    switch (runType) {
    case -1:
        critical(QStringLiteral("Update canceled!"));
        break;
    case EstimationRun:
    case BootstrapRun:
        err(sorel::runEndText(runType, sorel::RunOutcome::Canceled, QString()));
        break;
    default: {
        const QString message = QStringLiteral("Data load canceled.");
        err(message);
        critical(message);
        out(runType == AttributeGroupLoadRun ? QStringLiteral("Attribute groups load canceled.")
                                             : QStringLiteral("Load canceled."));
        break;
    }
    }
}

void SorelWindow::onDataUpdated()
{
    stopRunProgress(ProgressOwner::DataManager);
    disconnectRunEnd();
    // Without a run (no dataset) the cancel flag is an earlier run's.
    const bool ran = std::exchange(updateRan_, false);
    if (ran && dataMgr_->isCanceled())
        critical(QStringLiteral("Update canceled!"));
    if (ran && std::exchange(correctionAsked_, false)) {
        const QString why =
            curvesUnassigned_ ? CurvesNotAssignedText : noCorrectionText(dataMgr_->correctionGap());
        if (!why.isEmpty())
            err(why);
    }
    StudyIndex::instance()->refresh();
    updateDataModels();
    updateWidgets();
    attachDataMgr(sorel::EveryReportKind);
    finishRun();
    out(QStringLiteral("Done."));
}

bool SorelWindow::isReleaseRolesDefined() const
{
    SorelSettings* settings = SorelSettings::instance();
    return GroupsReleasesController().isGroupDefinitionComplete(
        sorel::currentDatasetId(0), design_,
        settings->value(sorel::UsingVirtualReleaseKey).toBool());
}

void SorelWindow::estimate()
{
    if (runQueue_->defer(
            sorel::RunAction::Estimation, [this] { estimate(); },
            [this] { endDroppedStart(EstimationRun); }))
        return;
    showRunProgress(ProgressOwner::DataManager, QStringLiteral("Estimating..."), true);
    if (!isReleaseRolesDefined()) {
        stopRunProgress(ProgressOwner::DataManager);
        critical(QStringLiteral("Roles are not completely defined."));
        err(QStringLiteral("Roles are not completely defined."));
        return;
    }
    out(QStringLiteral("Estimating parameters..."));
    runType_ = EstimationRun;
    setActionsEnabled(false);
    setSubWindowsEnabled(false);
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::IsEstimateActiveKey, false);
    settings->setValue(sorel::IsBootstrapActiveKey, false);
    connectRunEnd(SLOT(onRunComplete()));
    dataMgr_->update(sorel::DataMgr::ModeledEstimation);
    startDataMgr(0);
}

void SorelWindow::onEstimateComplete()
{
    endEstimationRun(EstimationRun);
}

void SorelWindow::estimateFullVariance()
{
    if (runQueue_->defer(
            sorel::RunAction::Bootstrap, [this] { estimateFullVariance(); },
            [this] { endDroppedStart(BootstrapRun); }))
        return;
    SorelSettings* settings = SorelSettings::instance();
    int iterations = 0;
    if (!askIterations(this, programName_,
                       settings->value(sorel::FullVarianceBootstrapIterationsKey).toInt(),
                       &iterations))
        return;
    settings->setValue(sorel::FullVarianceBootstrapIterationsKey, iterations);
    runType_ = BootstrapRun;
    setActionsEnabled(false);
    setSubWindowsEnabled(false);
    // The bootstrap's progress reaches the dialog through the load runner; its label is the
    // job's status from the start, never that of an earlier run.
    progressOwner_ = ProgressOwner::DataManager;
    setProgressLabel(sorel::VarianceBootstrapper::startStatus());
    connectRunEnd(SLOT(onRunComplete()));
    dataMgr_->update(sorel::DataMgr::VarianceBootstrap);
    startDataMgr(0);
}

void SorelWindow::onBootstrapEstimationComplete()
{
    endEstimationRun(BootstrapRun);
}

// The end of an estimation or bootstrap run: only a run that built its result reports its
// completion and sets its "done" flag; a canceled or failed one says so.
void SorelWindow::endEstimationRun(int kind)
{
    SorelSettings* settings = SorelSettings::instance();
    if (kind == EstimationRun && !dataMgr_->isCanceled())
        dataMgr_->updateModeledEstimates();
    const bool built = kind == EstimationRun
                           ? dataMgr_->modeledEstimates() != nullptr
                           : dataMgr_->bootstrapper() && dataMgr_->bootstrapper()->isComplete();
    const sorel::RunOutcome outcome = sorel::runOutcome(dataMgr_->isCanceled(), built);
    const QString text =
        sorel::runEndText(kind, outcome, QString::fromStdString(runner()->errorText()));
    if (outcome != sorel::RunOutcome::Completed) {
        err(text);
        finishRun();
        return;
    }
    if (kind == EstimationRun) {
        settings->setValue(sorel::IsEstimateActiveKey, true);
        for (int report : {9, 8, 7})
            attachDataMgr(report);
        information(text);
        out(text);
    } else {
        settings->setValue(sorel::IsBootstrapActiveKey, true);
        for (int report : {9, 8})
            attachDataMgr(report);
        information(text);
    }
    finishRun();
}

void SorelWindow::calculateTagCorrectionTable()
{
    const int used = BinsController().tagLifeDatasetCount(currentDataset_);
    const int all = TagLifeDatasetsController().count();
    if (all > 1 && used < all &&
        ask(QStringLiteral("Not all tag life datasets have been assigned to bins. Continue?")) !=
            QMessageBox::Ok)
        return;
    SorelSettings* settings = SorelSettings::instance();
    int iterations = 0;
    if (!askIterations(this, programName_,
                       settings->value(sorel::TagLifeBootstrapIterationsKey).toInt(), &iterations))
        return;
    settings->setValue(sorel::TagLifeBootstrapIterationsKey, iterations);
    settings->setValue(sorel::IsEstimateActiveKey, false);
    updateData(sorel::DataMgr::CorrectionStages, true);
}

void SorelWindow::showOptimizerSettingsDialog()
{
    SorelSettings* settings = SorelSettings::instance();
    zor::OptimizerSetupDialog dialog(
        settings->stringValue(sorel::OptimizerKey),
        settings->value(sorel::OptimizerDefaultKey).toInt(),
        settings->value(sorel::EstimationEndingCriterionKey).toDouble(), this);
    if (zor::prompter().exec(&dialog) != QDialog::Accepted)
        return;
    settings->setValue(sorel::OptimizerKey, dialog.optimizerText());
    settings->setValue(sorel::EstimationEndingCriterionKey, dialog.endingCriterion());
}

void SorelWindow::onBootstrapEstimationError(int iteration, const QString& kind,
                                             const QString& message)
{
    out(QStringLiteral("Error on ") + kind + QStringLiteral(" bootstrap iteration ") +
            QString::number(iteration) + QStringLiteral(": \"") + message +
            QStringLiteral(".\" Continuing..."),
        zor::OutputDockWidget::Warning);
}

void SorelWindow::onEstimationNumericalError(const QString& text)
{
    err(QStringLiteral("Estimation Numerical Error: ") + text);
    critical(QStringLiteral("Estimation Numerical Error: ") + text);
}

void SorelWindow::onTagLifeCorrectionEstimatesUnavailable()
{
    err(QStringLiteral("Insufficient data for tag life correction estimates. Parameter estimates "
                       "are unavailable."));
}

void SorelWindow::connectDataMgr()
{
    connect(dataMgr_, &sorel::DataMgr::bootstrapEstimationError, this,
            &SorelWindow::onBootstrapEstimationError);
    connect(dataMgr_, &sorel::DataMgr::bootstrapFailureError, this,
            &SorelWindow::onEstimationNumericalError);
    connect(dataMgr_, &sorel::DataMgr::estimatesUnavailable, this,
            &SorelWindow::onTagLifeCorrectionEstimatesUnavailable);
}
