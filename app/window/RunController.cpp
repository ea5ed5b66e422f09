#include "app/window/RunController.h"

#include "app/window/CaptureHistoryLoadJob.h"
#include "app/window/IterationsQuestion.h"
#include "app/window/LoadWithDisposal.h"
#include "app/window/RunHost.h"
#include "app/window/RunOutcome.h"
#include "app/window/RunRules.h"
#include "app/window/SorelWindow.h"
#include "app/window/StudyResetJob.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "numerics/statistics/SplitPath.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDataReset.h"

#include <QEventLoop>
#include <QFile>
#include <QMessageBox>

#include <utility>
#include <vector>

namespace sorel {

namespace {

// No update flag: a start that runs only the stages the data manager has marked.
constexpr int NoStages = 0;

bool correctionsDisabled()
{
    return SorelSettings::instance()->value(TagLifeCorrectionsDisabledKey).toBool();
}

// Why a run that was asked for a tag-life correction built none; empty when it built one, or
// when the run already said why (its error, or the cancel).
QString noCorrectionText(DataMgr::CorrectionGap gap)
{
    using Gap = DataMgr::CorrectionGap;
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

RunController::RunController(zor::ThreadRunner* loadRunner, zor::ThreadRunner* reportRunner,
                             RunHost* host, QObject* parent)
    : QObject(parent), loadRunner_(loadRunner), reportRunner_(reportRunner), host_(host),
      queue_(std::make_unique<RunQueue>([this] { return busyRunners(); }))
{
    connect(reportRunner_, &QThread::finished, this, [this] { onWorkerFinished(reportRunner_); });
    connect(loadRunner_, &QThread::finished, this, [this] { onWorkerFinished(loadRunner_); });
}

RunController::~RunController()
{
    delete dataLoadJob_;
    delete dataLoader_;
    delete attributeGroupLoader_;
    delete tagLifeLoader_;
}

void RunController::setDataMgr(DataMgr* dataMgr)
{
    dataMgr_ = dataMgr;
    connect(dataMgr_, &QThread::finished, this, [this] { onWorkerFinished(dataMgr_); });
}

template <class Worker> void RunController::onWorkerFinished(Worker* worker)
{
    // finished() comes just before the thread stops counting as running.
    worker->wait();
    QMetaObject::invokeMethod(
        this, [this] { queue_->resume(); }, Qt::QueuedConnection);
}

bool RunController::defer(RunAction action, std::function<void()> run)
{
    return queue_->defer(action, std::move(run));
}

bool RunController::deferStart(RunAction action, std::function<void()> run, int dropRunType)
{
    return queue_->defer(action, std::move(run),
                         [this, dropRunType] { endDroppedStart(dropRunType); });
}

int RunController::busyRunners() const
{
    // A reset empties what every worker and every action reads: nothing runs beside it.
    if (resetting_)
        return LoadRunner | DataManagerRunner | ReportRunner;
    int busy = 0;
    if (loadRunner_->isRunning())
        busy |= LoadRunner;
    if (dataMgr_ && dataMgr_->isRunning())
        busy |= DataManagerRunner;
    if (reportRunner_->isRunning())
        busy |= ReportRunner;
    return busy;
}

bool RunController::isWorking() const
{
    return loadRunner_->isRunning() || dataMgr_->isRunning() || queue_->holdsStart();
}

bool RunController::isRunPending() const
{
    // The data manager is made after the first reset of the window's constructor.
    return loadRunner_->isRunning() || (dataMgr_ && dataMgr_->isRunning()) ||
           progressOwner_ != ProgressOwner::None;
}

void RunController::showProgress(ProgressOwner owner, const QString& label, bool busy)
{
    progressOwner_ = owner;
    host_->showRunProgress(label, busy);
}

void RunController::stopProgress(ProgressOwner owner)
{
    if (progressOwner_ != owner)
        return;
    progressOwner_ = ProgressOwner::None;
    host_->stopRunProgress();
}

void RunController::noteReportRun(int reportRunType)
{
    if (!isRunPending())
        runType_ = reportRunType;
}

// Qt 5 threads have no terminated(): finished() ends every data manager run.
void RunController::connectRunEnd(void (RunController::*end)())
{
    connect(dataMgr_, &QThread::finished, this, end);
}

void RunController::disconnectRunEnd()
{
    disconnect(dataMgr_, &QThread::finished, nullptr, nullptr);
}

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
    if (kind == SorelWindow::CaptureHistoryLoadRun) {
        spend(dataLoadJob_);
        spend(dataLoader_);
        dataLoader_ = new DataLoader(loadRunner_);
        dataLoader_->setFile(name, path);
        dataLoadJob_ = new CaptureHistoryLoadJob(dataLoader_, host_->studyDesign(), loadRunner_);
        job = dataLoadJob_;
    } else if (kind == SorelWindow::AttributeGroupLoadRun) {
        spend(attributeGroupLoader_);
        attributeGroupLoader_ = new AttributeGroupDataLoader(loadRunner_);
        attributeGroupLoader_->setDatasetId(host_->currentDataset());
        attributeGroupLoader_->setFile(name, path);
        job = attributeGroupLoader_;
    } else {
        spend(tagLifeLoader_);
        tagLifeLoader_ = new TagLifeDataLoader(loadRunner_);
        tagLifeLoader_->setFile(name, path);
        job = tagLifeLoader_;
    }
    loadRun_ = std::make_unique<LoadWithDisposal>(job, std::move(spent), loadRunner_);
    loadRunner_->setRunnable(loadRun_.get());
    host_->setRunProgressLabel(QString::fromLatin1(load.label));
    settings->setValue(kind == SorelWindow::TagLifeLoadRun ? PrevTagLifeFileKey : PrevFileKey,
                       path);
    runType_ = kind;
    loadRunner_->start(QThread::InheritPriority);
}

bool RunController::isLoadRun() const
{
    return runType_ == SorelWindow::AttributeGroupLoadRun ||
           runType_ == SorelWindow::CaptureHistoryLoadRun ||
           runType_ == SorelWindow::TagLifeLoadRun;
}

bool RunController::loadCommitted() const
{
    switch (runType_) {
    case SorelWindow::CaptureHistoryLoadRun:
        return dataLoader_ && dataLoader_->isCommitted();
    case SorelWindow::AttributeGroupLoadRun:
        return attributeGroupLoader_ && attributeGroupLoader_->isCommitted();
    case SorelWindow::TagLifeLoadRun:
        return tagLifeLoader_ && tagLifeLoader_->isCommitted();
    default:
        return false;
    }
}

QString RunController::loadErrorMessage() const
{
    switch (runType_) {
    case SorelWindow::CaptureHistoryLoadRun:
        return dataLoader_ ? dataLoader_->errorMessage() : QString();
    case SorelWindow::AttributeGroupLoadRun:
        return attributeGroupLoader_ ? attributeGroupLoader_->errorMessage() : QString();
    case SorelWindow::TagLifeLoadRun:
        return tagLifeLoader_ ? tagLifeLoader_->errorMessage() : QString();
    default:
        return QString();
    }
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
    if (!runEndsCompleted(load, loadCommitted(), true)) {
        onRunTerminated();
        return;
    }
    stopProgress(load ? ProgressOwner::LoadRunner : ProgressOwner::DataManager);
    disconnectRunEnd();
    switch (runType_) {
    case SorelWindow::BootstrapRun:
    case SorelWindow::EstimationRun:
        endEstimationRun(runType_);
        break;
    case SorelWindow::CaptureHistoryLoadRun:
    case SorelWindow::AttributeGroupLoadRun:
    case SorelWindow::TagLifeLoadRun:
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
    if (runEndsCompleted(isLoadRun(), loadCommitted(), false)) {
        onRunComplete();
        return;
    }
    stopProgress(ProgressOwner::LoadRunner);
    disconnectRunEnd();
    if (isLoadRun()) {
        QString message = loadErrorMessage();
        if (message.isEmpty())
            message = QStringLiteral("Data load canceled.");
        host_->err(message);
        host_->critical(message);
        host_->out(loadCanceledText(runType_));
    }
    host_->finishRun();
}

void RunController::cancel(const std::function<void()>& alsoCancel)
{
    // A start still waiting for a worker is dropped and ends as its run's cancellation.
    queue_->dropStarts();
    alsoCancel();
    if (loadRunner_->isRunning())
        loadRunner_->setCanceled(true);
    if (dataMgr_->isRunning())
        dataMgr_->cancel();
}

void RunController::endDroppedStart(int runType)
{
    const DroppedStartTexts texts = droppedStartTexts(runType);
    if (!texts.err.isEmpty())
        host_->err(texts.err);
    if (!texts.critical.isEmpty())
        host_->critical(texts.critical);
    if (!texts.out.isEmpty())
        host_->out(texts.out);
}

void RunController::startDataMgr(int flags, int heldBack)
{
    if (defer(RunAction::DataMgrStart, [this, flags, heldBack] { startDataMgr(flags, heldBack); }))
        return;
    createWorkerModels();
    // The estimation-dependency stage builds the correction from the curves it holds: it gets
    // the applied ones whenever it runs in this start (also on a flag a cancelled run left).
    // A start that only fits or bootstraps keeps the correction it has (handing over would
    // delete it), and one that holds the stage back hands nothing over.
    const int stages = (flags | dataMgr_->dirtyFlags()) & ~heldBack;
    if (stages & DataMgr::EstimationDependencies) {
        const QStringList unfitted = handOverSurvivalFunctions(dataMgr_, host_->currentDataset());
        for (const QString& name : unfitted)
            host_->err(QStringLiteral("The tag life curve of \"") + name +
                       QStringLiteral("\" cannot be fit: the dataset is left out of the tag life "
                                      "correction."));
    }
    loadRunner_->clearErrorMessage();
    dataMgr_->start(flags, heldBack);
}

void RunController::updateData(int flags, bool force)
{
    if (deferStart(
            RunAction::Update, [this, flags, force] { updateData(flags, force); }, UpdateStart))
        return;
    SorelSettings* settings = SorelSettings::instance();
    if (currentDatasetId(0) == -1) {
        onDataUpdated();
        return;
    }
    if (!GroupsReleasesController().isGroupDefinitionComplete(
            host_->currentDataset(), host_->studyDesign(),
            settings->value(UsingVirtualReleaseKey).toBool())) {
        host_->err(QStringLiteral("Release group definition is incomplete or invalid."));
        host_->setActionsEnabled(true);
        host_->setSubWindowsEnabled(true);
        return;
    }
    const bool disabled = correctionsDisabled();
    const bool assigned = host_->tagLifeCurvesAssigned();
    // The stored estimates matter only to an unforced run with the corrections on.
    const bool estimatesExist = force || disabled || TagLifeDatasetsController().estimatesExist();
    const UpdatePlan plan = planUpdate(flags, force, assigned, disabled, estimatesExist);
    correctionAsked_ = plan.correctionAsked;
    curvesUnassigned_ = plan.curvesUnassigned;
    if (plan.curvesUnassigned)
        dataMgr_->clear(DataMgr::CorrectionStages);
    host_->setActionsEnabled(false);
    host_->setSubWindowsEnabled(false);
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
        const QString why =
            curvesUnassigned_ ? CurvesNotAssignedText : noCorrectionText(dataMgr_->correctionGap());
        if (!why.isEmpty())
            host_->err(why);
    }
    host_->takeUpdatedResults();
    host_->finishRun();
    host_->out(QStringLiteral("Done."));
}

bool RunController::isReleaseRolesDefined() const
{
    return GroupsReleasesController().isGroupDefinitionComplete(
        currentDatasetId(0), host_->studyDesign(),
        SorelSettings::instance()->value(UsingVirtualReleaseKey).toBool());
}

void RunController::estimate()
{
    if (deferStart(
            RunAction::Estimation, [this] { estimate(); }, SorelWindow::EstimationRun))
        return;
    showProgress(ProgressOwner::DataManager, QStringLiteral("Estimating..."), true);
    if (!isReleaseRolesDefined()) {
        stopProgress(ProgressOwner::DataManager);
        host_->critical(QStringLiteral("Roles are not completely defined."));
        host_->err(QStringLiteral("Roles are not completely defined."));
        return;
    }
    host_->out(QStringLiteral("Estimating parameters..."));
    runType_ = SorelWindow::EstimationRun;
    host_->setActionsEnabled(false);
    host_->setSubWindowsEnabled(false);
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(IsEstimateActiveKey, false);
    settings->setValue(IsBootstrapActiveKey, false);
    connectRunEnd(&RunController::onRunComplete);
    dataMgr_->update(DataMgr::ModeledEstimation);
    startDataMgr(NoStages, NoStages);
}

void RunController::estimateFullVariance()
{
    if (deferStart(
            RunAction::Bootstrap, [this] { estimateFullVariance(); }, SorelWindow::BootstrapRun))
        return;
    SorelSettings* settings = SorelSettings::instance();
    int iterations = 0;
    if (!askIterations(host_->dialogParent(), settings->stringValue(ProgramNameKey),
                       settings->value(FullVarianceBootstrapIterationsKey).toInt(), &iterations))
        return;
    settings->setValue(FullVarianceBootstrapIterationsKey, iterations);
    runType_ = SorelWindow::BootstrapRun;
    host_->setActionsEnabled(false);
    host_->setSubWindowsEnabled(false);
    // The bootstrap's progress reaches the dialog through the load runner; its label is the
    // job's status from the start, never that of an earlier run.
    claimProgress(ProgressOwner::DataManager);
    host_->setRunProgressLabel(VarianceBootstrapper::startStatus());
    connectRunEnd(&RunController::onRunComplete);
    dataMgr_->update(DataMgr::VarianceBootstrap);
    startDataMgr(NoStages, NoStages);
}

// The end of an estimation or bootstrap run: only a run that built its result reports its
// completion and sets its "done" flag; a canceled or failed one says so.
void RunController::endEstimationRun(int kind)
{
    SorelSettings* settings = SorelSettings::instance();
    const bool estimation = kind == SorelWindow::EstimationRun;
    if (estimation && !dataMgr_->isCanceled())
        dataMgr_->updateModeledEstimates();
    const bool built = estimation
                           ? dataMgr_->modeledEstimates() != nullptr
                           : dataMgr_->bootstrapper() && dataMgr_->bootstrapper()->isComplete();
    const RunOutcome outcome = runOutcome(dataMgr_->isCanceled(), built);
    const QString text =
        runEndText(kind, outcome, QString::fromStdString(loadRunner_->errorText()));
    if (outcome != RunOutcome::Completed) {
        host_->err(text);
        host_->finishRun();
        return;
    }
    settings->setValue(estimation ? IsEstimateActiveKey : IsBootstrapActiveKey, true);
    host_->takeEstimationResults(!estimation);
    host_->information(text);
    if (estimation)
        host_->out(text);
    host_->finishRun();
}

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
