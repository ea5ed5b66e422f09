#include "app/window/RunController.h"

#include "app/window/IterationsQuestion.h"
#include "app/window/RunHost.h"
#include "app/window/RunOutcome.h"
#include "app/window/RunRules.h"
#include "app/window/RunWorkers.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <utility>

namespace sorel {

namespace {

// No update flag: a start that runs only the stages the data manager has marked.
constexpr DataMgr::UpdateFlags NoStages{};

bool correctionsDisabled()
{
    return SorelSettings::instance()->value(TagLifeCorrectionsDisabledKey).toBool();
}

// Why a run that was asked for a tag-life correction built none; empty when it built one, or
// when the run already said why (its error, or the cancel). Without curves, nothing was fitted
// when no tag-life data is loaded (tagLifeDatasets 0).
QString noCorrectionText(DataMgr::CorrectionGap gap, const std::function<int()>& tagLifeDatasets)
{
    using Gap = DataMgr::CorrectionGap;
    switch (gap) {
    case Gap::NoStatistics:
        return QStringLiteral("No tag life correction was built: the capture history "
                              "statistics are not available.");
    case Gap::NoCurves:
        if (tagLifeDatasets() == 0)
            return QStringLiteral("No tag life correction was built: no tag life data is loaded.");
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

void RunController::startDataMgr(DataMgr::UpdateFlags flags, DataMgr::UpdateFlags heldBack)
{
    if (defer(RunAction::DataMgrStart, [this, flags, heldBack] { startDataMgr(flags, heldBack); }))
        return;
    // The estimation-dependency stage builds the correction from the curves it holds: it gets
    // the applied ones whenever it runs in this start (also on a flag a cancelled run left).
    // A start that only fits or bootstraps keeps the correction it has (handing over would
    // delete it), and one that holds the stage back hands nothing over.
    const DataMgr::UpdateFlags stages = (flags | dataMgr_->dirtyFlags()) & ~heldBack;
    const QStringList unfitted = dataMgr_->prepareStart(
        stages.testFlag(DataMgr::EstimationDependencies), host_->currentDataset());
    for (const QString& name : unfitted)
        host_->err(QStringLiteral("The tag life curve of \"") + name +
                   QStringLiteral("\" cannot be fit: the dataset is left out of the tag life "
                                  "correction."));
    loadRunner_->clearErrorMessage();
    dataMgr_->start(flags, heldBack);
}

void RunController::clearResults(DataMgr::UpdateFlags flags)
{
    QString error;
    if (!dataMgr_->clear(flags, &error))
        host_->err(error);
}

void RunController::updateData(DataMgr::UpdateFlags flags, bool force)
{
    if (deferUpdate([this, flags, force] { updateData(flags, force); }))
        return;
    if (host_->currentDataset() == -1) {
        onDataUpdated();
        return;
    }
    if (!isReleaseRolesDefined()) {
        host_->err(QStringLiteral("Release group definition is incomplete or invalid."));
        host_->setBusy(false);
        return;
    }
    UpdateConditions conditions;
    conditions.force = force;
    conditions.disabled = correctionsDisabled();
    conditions.curvesAssigned = host_->tagLifeCurvesAssigned();
    // The stored estimates matter only to an unforced run with the corrections on.
    conditions.estimatesExist = force || conditions.disabled || host_->tagLifeEstimatesExist();
    const UpdatePlan plan = planUpdate(flags, conditions);
    correctionAsked_ = plan.correctionAsked;
    curvesUnassigned_ = plan.curvesUnassigned;
    if (plan.curvesUnassigned)
        clearResults(DataMgr::CorrectionStages);
    host_->setBusy(true);
    host_->out(QStringLiteral("Updating..."));
    connectRunEnd(&RunController::onDataUpdated);
    showProgress(ProgressOwner::DataManager, QStringLiteral("Updating..."), true);
    if (plan.rebuildsEstimation)
        host_->prepareEstimationRebuild();
    updateRan_ = true;
    startDataMgr(plan.flags, plan.heldBack);
}

void RunController::onDataUpdated()
{
    stopProgress(ProgressOwner::DataManager);
    disconnectRunEnd();
    // Without a run (no dataset) the cancel flag is an earlier run's.
    const bool ran = std::exchange(updateRan_, false);
    if (ran && dataMgr_->isCanceled())
        host_->critical(QStringLiteral("Update canceled!"));
    if (ran && std::exchange(correctionAsked_, false)) {
        const QString why = curvesUnassigned_ ? CurvesNotAssignedText
                                              : noCorrectionText(dataMgr_->correctionGap(), [this] {
                                                    return host_->tagLifeDatasetCount();
                                                });
        if (!why.isEmpty())
            host_->err(why);
    }
    host_->takeUpdatedResults();
    host_->finishRun();
    host_->out(QStringLiteral("Done."));
}

bool RunController::isReleaseRolesDefined() const
{
    return host_->groupDefinitionComplete(host_->currentDataset());
}

void RunController::estimate()
{
    if (deferStart(
            RunAction::Estimation, [this] { estimate(); }, RunType::Estimation))
        return;
    showProgress(ProgressOwner::DataManager, QStringLiteral("Estimating..."), true);
    if (!isReleaseRolesDefined()) {
        stopProgress(ProgressOwner::DataManager);
        host_->critical(QStringLiteral("Roles are not completely defined."));
        host_->err(QStringLiteral("Roles are not completely defined."));
        return;
    }
    host_->out(QStringLiteral("Estimating parameters..."));
    runType_ = RunType::Estimation;
    host_->setBusy(true);
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(IsEstimateActiveKey, false);
    settings->setValue(IsBootstrapActiveKey, false);
    connectRunEnd(&RunController::onRunComplete);
    dataMgr_->update(estimationKind(RunType::Estimation)->mode);
    startDataMgr(NoStages, NoStages);
}

void RunController::estimateFullVariance()
{
    if (deferStart(
            RunAction::Bootstrap, [this] { estimateFullVariance(); }, RunType::Bootstrap))
        return;
    SorelSettings* settings = SorelSettings::instance();
    int iterations = 0;
    if (!askIterations(host_->dialogParent(), settings->stringValue(ProgramNameKey),
                       settings->value(FullVarianceBootstrapIterationsKey).toInt(), &iterations))
        return;
    settings->setValue(FullVarianceBootstrapIterationsKey, iterations);
    runType_ = RunType::Bootstrap;
    host_->setBusy(true);
    // The bootstrap's progress reaches the dialog through the load runner; its label is the
    // job's status from the start, never that of an earlier run.
    claimProgress(ProgressOwner::DataManager);
    host_->setRunProgressLabel(VarianceBootstrapper::startStatus());
    connectRunEnd(&RunController::onRunComplete);
    dataMgr_->update(estimationKind(RunType::Bootstrap)->mode);
    startDataMgr(NoStages, NoStages);
}

// The end of an estimation or bootstrap run: only a run that built its result and whose "done"
// flag the study holds reports its completion, also when a cancel stopped a stage after it; a
// canceled or failed one says so.
void RunController::endEstimationRun(RunType runType)
{
    const EstimationKind& kind = *estimationKind(runType);
    if (!kind.bootstrap && !dataMgr_->isCanceled())
        dataMgr_->updateModeledEstimates();
    // A bootstrap that stopped short leaves the results of the last complete one: only this
    // run's completion counts.
    const bool built =
        kind.bootstrap ? dataMgr_->bootstrapCompleted() : dataMgr_->hasModeledEstimates();
    const RunOutcome outcome = runOutcome(dataMgr_->isCanceled(), built);
    if (outcome != RunOutcome::Completed) {
        host_->err(runEndText(runType, outcome, loadRunner_->errorText()));
        host_->finishRun();
        return;
    }
    // The bootstrap stored its flag with the count of iterations used: a flag written here
    // could stand without that count when the study refused the two.
    SorelSettings* settings = SorelSettings::instance();
    const zor::ZorSettings::WriteMark mark = settings->writeMark();
    if (!kind.bootstrap)
        settings->setValue(kind.doneKey, true);
    // The settings reach the study when the connection is free; until they have, the run's end
    // is not handled.
    storingRunEnd_ = true;
    settings->whenWritten(mark, this, [this, runType](bool) { endStoredRun(runType); });
}

void RunController::endStoredRun(RunType runType)
{
    storingRunEnd_ = false;
    const EstimationKind& kind = *estimationKind(runType);
    // A refused write is taken back: the flag reads as the study holds it, and the window has
    // written the database's text.
    if (!SorelSettings::instance()->value(kind.doneKey).toBool()) {
        host_->err(runEndText(runType, RunOutcome::NotStored, QString()));
        host_->finishRun();
        return;
    }
    host_->takeEstimationResults(kind.bootstrap);
    const QString text = runEndText(runType, RunOutcome::Completed, QString());
    host_->information(text);
    if (!kind.bootstrap)
        host_->out(text);
    host_->finishRun();
}

} // namespace sorel
