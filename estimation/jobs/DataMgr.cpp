#include "estimation/jobs/DataMgr.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/jobs/DesignFactory.h"
#include "estimation/jobs/SorelEstimator.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/likelihood/CheckMap.h"
#include "estimation/likelihood/SorelLikelihood.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "framework/jobs/ThreadRunner.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/StaleCorrectionTables.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <exception>

namespace sorel {

namespace {

const QString NoCorrectionToResampleText =
    QStringLiteral("Full variance not estimated: no tag-life correction to resample.");
const QString StaleMarkNotKeptText =
    QStringLiteral("The tag life correction tables stay marked for replacement only until the "
                   "program closes: the user settings file could not be written.");

} // namespace

DataMgr::DataMgr(zor::ThreadRunner* runner, QObject* parent)
    : QThread(parent), runner_(runner), estimator_(std::make_unique<SorelEstimator>(runner)),
      bootstrapper_(std::make_unique<VarianceBootstrapper>(runner))
{
}

DataMgr::~DataMgr()
{
    if (isRunning())
        cancel();
    // Also after a run that has just ended, so that its work is ordered before the clearing.
    wait();
    clearEstimationResults();
}

void DataMgr::update(int flags)
{
    dirtyFlags_ |= flags;
}

void DataMgr::start(int flags, UpdateFlags heldBack)
{
    if (isRunning())
        return;
    update(flags);
    heldBack_ = heldBack;
    inputs_ = RunInputs::current(datasetId_);
    status_ = 0;
    {
        std::lock_guard<std::mutex> lock(cancelMutex_);
        canceled_ = false;
        runCanceled_ = false;
        decided_ = false;
    }
    // An earlier cancel or failed load must not stop this run's jobs.
    if (runner_)
        runner_->setCanceled(false);
    QThread::start();
}

bool DataMgr::clear(int flags, QString* error)
{
    if (flags & DatasetDependencies) {
        statistics_.clear();
    }
    if (flags & ModeledEstimation)
        clearFit();
    if (flags & (DatasetDependencies | EstimationDependencies))
        clearEstimationResults();
    if (!(flags & StoredCorrections))
        return true;
    QString databaseText;
    if (TagLifeCorrectionsController().clear(&databaseText) == 0) {
        markStoredTablesStale(false);
        return true;
    }
    // The tables may hold a correction that is no longer current: the next correction must
    // replace them, not read them back.
    const bool markKept = markStoredTablesStale(true);
    dirtyFlags_ |= StoredCorrections;
    if (error) {
        *error =
            QStringLiteral("The tag life correction tables could not be emptied: ") + databaseText;
        if (!markKept)
            *error += QLatin1Char('\n') + StaleMarkNotKeptText;
    }
    return false;
}

bool DataMgr::markStoredTablesStale(bool stale)
{
    storedTablesStale_ = stale;
    return stale ? StaleCorrectionTables::mark() : StaleCorrectionTables::unmark();
}

void DataMgr::cancel()
{
    std::lock_guard<std::mutex> lock(cancelMutex_);
    if (decided_)
        return;
    canceled_ = true;
    if (runner_)
        runner_->setCanceled(true);
}

void DataMgr::setDataset(int id)
{
    if (id == datasetId_)
        return;
    datasetId_ = id;
    environment_.reset();
    environment_ = std::make_unique<SorelEnvironmentDb>(id);
}

bool DataMgr::wait(unsigned long time)
{
    if (!QThread::wait(time))
        return false;
    end_.joined();
    return true;
}

void DataMgr::run()
{
    const zor::ThreadEnd::AtReturn ended(end_);
    stopped_ = false;
    const auto due = [this](UpdateFlags flags) { return (dirtyFlags() & ~heldBack_ & flags) != 0; };
    if (due(DatasetDependencies))
        runStage(DatasetDependencies, &DataMgr::updateDatasetDependencies);
    // DatasetDependencies is still set here only when the statistics stage did not finish.
    if (due(DatasetDependencies | EstimationDependencies))
        runStage(EstimationDependencies, &DataMgr::updateEstimationDependencies);
    // The fit and the bootstrap poll the runner's cancel flag themselves.
    if (due(ModeledEstimation))
        runStage(ModeledEstimation, &DataMgr::estimate);
    if (due(VarianceBootstrap)) {
        runStage(VarianceBootstrap, &DataMgr::bootstrapVariance);
        // The bootstrap runs only in the run that asks for it: however it ended, its flag goes,
        // so that a cancelled one never comes back in a later run.
        dirtyFlags_ &= ~VarianceBootstrap;
    }
    if (stageHook_)
        stageHook_({});
    decideCancel();
    // A canceled run keeps the flags of the stages it did not finish for the next one;
    // held-back stages wait for theirs, and StoredCorrections for the next correction while the
    // stored tables could be neither replaced nor emptied.
    if (!runCanceled_)
        dirtyFlags_ &= heldBack_ | (storedTablesStale_ ? StoredCorrections : UpdateFlags());
}

bool DataMgr::stopsForCancel()
{
    if (!canceled_)
        return false;
    stopped_ = true;
    return true;
}

void DataMgr::decideCancel()
{
    std::lock_guard<std::mutex> lock(cancelMutex_);
    runCanceled_ = stopped_;
    decided_ = true;
}

void DataMgr::runStage(UpdateFlag flag, void (DataMgr::*stage)())
{
    if (stageHook_)
        stageHook_(flag);
    QString message;
    try {
        (this->*stage)();
        return;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error.");
    }
    status_ |= NumericalError;
    reportRunError(message);
}

void DataMgr::reportRunError(const QString& text)
{
    if (runner_)
        runner_->setErrorMessage(text);
}

void DataMgr::updateDatasetDependencies()
{
    if (stopsForCancel())
        return;
    clear(DatasetDependencies);
    if (stopsForCancel())
        return;
    try {
        createStatistics();
    } catch (...) {
        // Nothing half-built stays; DatasetDependencies stays set.
        clear(DatasetDependencies);
        throw;
    }
    if (stopsForCancel())
        clear(DatasetDependencies);
    else
        dirtyFlags_ &= ~DatasetDependencies;
    emit datasetDependenciesUpdated();
}

void DataMgr::createStatistics()
{
    if (!inputs_.studyType)
        return;
    if (const DesignFactory* design = DesignFactory::ofStudyType(*inputs_.studyType))
        design->createStatistics(inputs_, statistics_);
}

void DataMgr::setSurvivalFunctions(const std::map<int, const SurvivalFunction*>& functions)
{
    clearSurvivalFunctions();
    for (const auto& [id, function] : functions) {
        if (function)
            survivalFunctions_[id] = function->clone();
    }
}

void DataMgr::clearSurvivalFunctions()
{
    // The correction refits the curves it was run with; it must not outlive them.
    clearEstimationResults();
    survivalFunctions_.clear();
}

void DataMgr::updateModeledEstimates()
{
    if (!likelihood_ || !estimator_ || !fitCompleted_)
        return;
    modeledEstimates_.reset();
    modeledEstimates_ = likelihood_->createEstimates(
        parameters_, estimator_->covarianceComputed() ? covariance_.get() : nullptr);
}

bool DataMgr::isRunCanceled() const
{
    return canceled_ || (runner_ && runner_->isCanceled());
}

void DataMgr::updateEstimationDependencies()
{
    correctionGap_ = CorrectionGap::None;
    if (stopsForCancel()) {
        correctionGap_ = CorrectionGap::Canceled;
        return;
    }
    clear(EstimationDependencies);
    // Also tables that an earlier session had to replace and could not.
    const bool replaceStored =
        (dirtyFlags_ & StoredCorrections) || StaleCorrectionTables::isMarked();
    // The tables stay in place while the correction that replaces them is built, which can take
    // minutes: marked meanwhile, a session that ends in that time (a crash, a kill) leaves them
    // to be replaced by the next one, not read back for inputs they no longer describe.
    if (replaceStored)
        StaleCorrectionTables::mark();

    correctionGap_ = missingCorrectionInput();
    if (correctionGap_ != CorrectionGap::None) {
        if (replaceStored)
            emptyStoredTables();
        return;
    }

    // A correction that is built replaces the stored tables in its own transaction, so that a
    // crash leaves the earlier tables or the new ones; when none is built, or its transaction
    // did not commit, the tables are emptied here, in a transaction of their own.
    CorrectionBuild build;
    try {
        buildEstimationDependencies(replaceStored, build);
    } catch (const std::exception& e) {
        failEstimationDependencies(QString::fromUtf8(e.what()));
    }
    if (build.storedReplaced)
        markStoredTablesStale(false);
    else if (replaceStored)
        emptyStoredTables();
    endEstimationDependencies(build);
}

void DataMgr::emptyStoredTables()
{
    QString error;
    if (!clear(StoredCorrections, &error))
        reportRunError(error);
}

DataMgr::CorrectionGap DataMgr::missingCorrectionInput() const
{
    if (datasetId_ == -1)
        return CorrectionGap::NoStatistics;
    if (survivalFunctions_.empty() && !inputs_.correctionsDisabled)
        return CorrectionGap::NoCurves;
    if (BinsController().firstBinId(datasetId_) == 0)
        return CorrectionGap::NoBins;
    return CorrectionGap::None;
}

const DesignFactory* DataMgr::builtDesign() const
{
    return inputs_.studyType ? DesignFactory::built(*inputs_.studyType, statistics_) : nullptr;
}

void DataMgr::buildEstimationDependencies(bool replaceStored, CorrectionBuild& build)
{
    const DesignFactory* design = builtDesign();
    if (!design) {
        correctionGap_ = CorrectionGap::NoStatistics;
        return;
    }
    releaseMap_.reset();
    releaseMap_ = design->createReleaseMap(inputs_);

    if (inputs_.correctionsDisabled) {
        correction_ = std::make_unique<TagLifeCorrectionFixedAtOne>();
        correctionComplete_ = true;
    } else if (!runCorrection(*design, replaceStored, build)) {
        return;
    }
    correctedEstimates_ = design->createCorrectedEstimates(statistics_, *correction_);
}

bool DataMgr::runCorrection(const DesignFactory& design, bool replaceStored, CorrectionBuild& build)
{
    // The correction cannot be interrupted: a cancel stops the stage only before it begins.
    if (canceled_)
        return false;
    std::unique_ptr<TagLifeCorrection> correction =
        design.createCorrection(statistics_, *environment_, *releaseMap_);
    connect(correction.get(), &TagLifeCorrection::bootstrapEstimationError, this,
            &DataMgr::bootstrapEstimationError, Qt::DirectConnection);
    SurvivalFunctionMap functions;
    for (const auto& [id, function] : survivalFunctions_)
        functions.insert(id, function.get());
    build.started = true;
    // From here until the correction returns, a Cancel can only wait for it: its progress tells
    // how long.
    correctionPercent_ = 0;
    const struct Ended {
        std::atomic<int>& percent;
        ~Ended() { percent = -1; }
    } ended{correctionPercent_};
    correction->setProgress([this](int done, int total) { reportCorrectionProgress(done, total); });
    correction->run(functions, inputs_.correction,
                    replaceStored ? TagLifeCorrection::StoredTables::Replace
                                  : TagLifeCorrection::StoredTables::Reuse);
    if (!correction->isStored()) {
        // Values that are not in the tables are never used: the next run would read others.
        const QString databaseText = correction->storeError();
        correction.reset();
        correctionGap_ = CorrectionGap::Failed;
        discardEstimationDependencies();
        reportRunError(QStringLiteral("The tag life correction could not be stored: ") +
                       databaseText);
        return false;
    }
    build.storedReplaced = replaceStored;
    correctionComplete_ = correction->isComplete();
    tagLifeCorrection_ = correction.get();
    correction_ = std::move(correction);
    return true;
}

void DataMgr::reportCorrectionProgress(int done, int total)
{
    correctionPercent_ = static_cast<int>(static_cast<long long>(done) * 100 / total);
    if (!runner_)
        return;
    if (done == 0)
        runner_->setProgressTotal(total);
    else
        runner_->setProgress(done);
}

void DataMgr::failEstimationDependencies(const QString& message)
{
    correctionGap_ = CorrectionGap::Failed;
    emit bootstrapFailureError(message);
    discardEstimationDependencies();
    status_ |= NumericalError;
}

void DataMgr::discardEstimationDependencies()
{
    correctedEstimates_.reset();
    correction_.reset();
    tagLifeCorrection_ = nullptr;
    releaseMap_.reset();
}

// A cancelled stage keeps its flag, so that the next run builds what it deleted. Once the
// correction has begun, a cancel is too late for the stage: what it built and stored stays.
void DataMgr::endEstimationDependencies(const CorrectionBuild& build)
{
    if (!build.started && stopsForCancel()) {
        correctionGap_ = CorrectionGap::Canceled;
        clear(EstimationDependencies);
    } else {
        // A refused store is told by its own error alone: it lacks no data.
        if (correction_ && !correctionComplete_)
            emit estimatesUnavailable();
        dirtyFlags_ &= ~EstimationDependencies;
    }
    emit estimationDependenciesUpdated();
}

void DataMgr::estimate()
{
    // A cancel that came before the fit (while the correction, which runs on, was built) stops
    // it before it begins and shows itself: the fit goes, as a cancelled one does.
    if (stopsForCancel()) {
        clearFit();
        return;
    }
    if (!createLikelihood())
        return;
    applyGrids();
    prepareEstimation();
    estimator_->run();
    // A cancelled or failed fit leaves no modeled estimates. A finished one counts as finished
    // whatever a later stage of the run does: a cancel of the bootstrap after it does not ask
    // for it again.
    fitCompleted_ = !isRunCanceled();
    if (fitCompleted_)
        dirtyFlags_ &= ~ModeledEstimation;
    else
        stopsForCancel();
    updateModeledEstimates();
}

SorelLikelihood* DataMgr::createLikelihood()
{
    clearFit();
    if (!correction_ || !releaseMap_)
        return nullptr;

    if (!inputs_.studyType)
        return nullptr;
    // The likelihood is the study type's own design only, on that design's statistics.
    const DesignFactory* design = DesignFactory::ofStudyType(*inputs_.studyType);
    if (!design || !design->hasStatistics(statistics_))
        return nullptr;
    try {
        likelihood_ = design->createLikelihood(inputs_, *releaseMap_, statistics_, *correction_);
    } catch (const std::exception& e) {
        failLikelihood(QString::fromUtf8(e.what()));
    }
    return likelihood_.get();
}

void DataMgr::failLikelihood(const QString& message)
{
    likelihood_.reset();
    emit bootstrapFailureError(message);
    status_ |= NumericalError;
}

void DataMgr::applyGrids()
{
    zor::ZorSettings* settings = SorelSettings::instance();
    likelihood_->applyCommonParameters(
        checkMapFromVariantMap(settings->value(CommonParamsKey).toMap()),
        inputs_.usingVirtualRelease());
    likelihood_->constrainSurvival(
        checkMapFromVariantMap(settings->value(ConstrainSurvivalParamsKey).toMap()));
    likelihood_->constrainCapture(
        checkMapFromVariantMap(settings->value(ConstrainCaptureParamsKey).toMap()));
}

void DataMgr::prepareEstimation()
{
    if (!likelihood_)
        return;
    const int n = likelihood_->parameterCount();
    parameters_.assign(static_cast<size_t>(n), 0.0);
    covariance_.reset();
    covariance_ = std::make_unique<zor::Matrix<double>>(n, n, 0.0);
    likelihood_->startValues(parameters_);
    estimator_->setFit(likelihood_.get(), &parameters_, covariance_.get());
    bootstrapper_->setInputs(likelihood_.get(), tagLifeCorrection_);
}

void DataMgr::bootstrapVariance()
{
    if (!likelihood_ || !fitCompleted_)
        return;
    zor::ZorSettings* settings = SorelSettings::instance();
    if (!tagLifeCorrection_) {
        settings->setValue(IsBootstrapActiveKey, false);
        if (runner_)
            emit runner_->status(NoCorrectionToResampleText);
        return;
    }
    bootstrapper_->setIterations(settings->value(FullVarianceBootstrapIterationsKey).toInt());
    bootstrapper_->run();
    if (!bootstrapper_->lastRunCompleted())
        stopsForCancel();
}

// The modeled estimates refer to the likelihood's map; the jobs hold the likelihood and forget
// it, the bootstrap its results with it.
void DataMgr::clearFit()
{
    modeledEstimates_.reset();
    fitCompleted_ = false;
    if (estimator_)
        estimator_->setFit(nullptr, nullptr, nullptr);
    if (bootstrapper_)
        bootstrapper_->setInputs(nullptr, nullptr);
    likelihood_.reset();
}

// Dependants go first: the fit refers to the correction, and so do the corrected estimates.
void DataMgr::clearEstimationResults()
{
    clearFit();
    correctedEstimates_.reset();
    tagLifeCorrection_ = nullptr;
    correction_.reset();
    correctionComplete_ = false;
}

} // namespace sorel
