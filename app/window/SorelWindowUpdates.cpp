// The window's side of the update and estimation runs (run by sorel::RunController): what an
// update clears and refreshes, the reports an estimation feeds, the tag correction table's
// questions, the optimizer settings and the data manager's error reports.
#include "app/window/SorelWindow.h"

#include "app/window/CorrectionReportState.h"
#include "app/window/IterationsQuestion.h"
#include "app/window/RunController.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/Prompter.h"
#include "numerics/dialog/OptimizerSetupDialog.h"
#include "panels/models/StudyIndex.h"
#include "reports/registry/OutputKinds.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

// Hands the flags on to the run control, which owns the decision to start; the window itself keeps
// no state for the run.
void SorelWindow::startDataMgr(sorel::DataMgr::UpdateFlags flags)
{
    runControl_->startDataMgr(flags, {});
}

void SorelWindow::updateData(int flags, bool force)
{
    // QFlag turns the plain int back into the typed flag set. The bits are not checked here, so
    // callers must pass values built from DataMgr's own update flags.
    runControl_->updateData(sorel::DataMgr::UpdateFlags(QFlag(flags)), force);
}

// Readies the open windows for results about to be replaced. The tag correction report stays and
// is put in its Updating state, the modeled reports are closed, and the two parameter windows are
// only hidden.
void SorelWindow::prepareEstimationRebuild()
{
    sorel::setCorrectionReportState(report(sorel::TagLifeReportKind),
                                    TagLifeCorrectionReport::Updating);
    markModeledResultsStale();
    hideSubWindow(ConstrainParamsWindow);
    hideSubWindow(CommonParamsWindow);
}

// Withdraws both the estimate and the bootstrap. The flags live in the settings, and
// WindowActions::readState takes its estimateActive from there, so clearing them also reaches the
// navigation rules.
void SorelWindow::markModeledResultsStale()
{
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::IsEstimateActiveKey, false);
    settings->setValue(sorel::IsBootstrapActiveKey, false);
    closeReport(sorel::ModeledReportKind);
    closeReport(sorel::ModeledCovarReportKind);
    closeReport(sorel::ModeledCumReportKind);
}

void SorelWindow::onDataUpdated()
{
    runControl_->onDataUpdated();
}

// The order matters: the index is refreshed first, the models and widgets follow, and the reports
// get the data manager last, once the panels have settled.
void SorelWindow::takeUpdatedResults()
{
    StudyIndex::instance()->refresh();
    updateDataModels();
    updateWidgets();
    // The panels have settled the stored selection for the dataset, and it is what the tags
    // follow.
    appliedGroupSelection_ = sorel::StoredGroupSelection::read();
    attachDataMgr(sorel::EveryReportKind);
}

bool SorelWindow::isReleaseRolesDefined() const
{
    return runControl_->isReleaseRolesDefined();
}

void SorelWindow::estimate()
{
    runControl_->estimate();
}

// The run type is the only difference from the bootstrap's handler below; it tells the run control
// which kind of run has ended.
void SorelWindow::onEstimateComplete()
{
    runControl_->endEstimationRun(sorel::RunType::Estimation);
}

void SorelWindow::estimateFullVariance()
{
    runControl_->estimateFullVariance();
}

void SorelWindow::onBootstrapEstimationComplete()
{
    runControl_->endEstimationRun(sorel::RunType::Bootstrap);
}

// A bootstrap attaches the parameter and cumulative reports only. An ordinary estimation attaches
// the covariance report as well.
void SorelWindow::takeEstimationResults(bool bootstrap)
{
    if (bootstrap) {
        for (int report : {sorel::ModeledReportKind, sorel::ModeledCumReportKind})
            attachDataMgr(report);
    } else {
        for (int report :
             {sorel::ModeledReportKind, sorel::ModeledCumReportKind, sorel::ModeledCovarReportKind})
            attachDataMgr(report);
    }
}

// Asks up to two questions before it changes anything, so backing out of either leaves the
// settings and the table as they were.
void SorelWindow::calculateTagCorrectionTable()
{
    const int used = BinsController().tagLifeDatasetCount(currentDataset());
    const int all = TagLifeDatasetsController().count();
    // With 3 datasets of which 2 are used the question appears; with a single dataset it does not,
    // even when no bin uses it.
    if (all > 1 && used < all &&
        ask(QStringLiteral("Not all tag life datasets have been assigned to bins. Continue?")) !=
            QMessageBox::Ok)
        return;
    SorelSettings* settings = SorelSettings::instance();
    int iterations = 0;
    // The stored count is offered as the starting value, and iterations is used only after the
    // question was accepted.
    if (!sorel::askIterations(this, programName_,
                              settings->value(sorel::TagLifeBootstrapIterationsKey).toInt(),
                              &iterations))
        return;
    settings->setValue(sorel::TagLifeBootstrapIterationsKey, iterations);
    // The estimate is withdrawn before the correction stages are recomputed, as it would otherwise
    // still count as active against a new table.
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
    // Only an accepted dialog writes to the settings. The default optimizer is passed in to the
    // dialog but is not written back.
    if (zor::prompter().exec(&dialog) != QDialog::Accepted)
        return;
    settings->setValue(sorel::OptimizerKey, dialog.optimizerText());
    settings->setValue(sorel::EstimationEndingCriterionKey, dialog.endingCriterion());
}

void SorelWindow::onBootstrapEstimationError(int iteration, const QString& kind,
                                             const QString& message)
{
    // Iteration 7 gives "... bootstrap iteration 7: ..." as a warning in the output; no critical
    // message is raised, since the run continues.
    out(QStringLiteral("Error on ") + kind + QStringLiteral(" bootstrap iteration ") +
            QString::number(iteration) + QStringLiteral(": \"") + message +
            QStringLiteral(".\" Continuing..."),
        zor::OutputDockWidget::Warning);
}

// Serves the bootstrapFailureError signal. The text goes both to the output and to critical,
// unlike the per-iteration errors.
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

// Call once for a data manager: a second call would connect the signals again and report each
// error twice. With the window as receiver, Qt queues a signal emitted on another thread to the
// window's own thread.
void SorelWindow::connectDataMgr()
{
    connect(dataMgr_, &sorel::DataMgr::bootstrapEstimationError, this,
            &SorelWindow::onBootstrapEstimationError);
    connect(dataMgr_, &sorel::DataMgr::bootstrapFailureError, this,
            &SorelWindow::onEstimationNumericalError);
    connect(dataMgr_, &sorel::DataMgr::estimatesUnavailable, this,
            &SorelWindow::onTagLifeCorrectionEstimatesUnavailable);
}
