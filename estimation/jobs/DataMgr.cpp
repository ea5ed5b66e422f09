#include "estimation/jobs/DataMgr.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/estimates/PairedReleaseCjsEstimates.h"
#include "estimation/estimates/SingleReleaseCjsEstimates.h"
#include "estimation/estimates/TripleReleaseCjsEstimates.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <exception>

namespace sorel {

DataMgr::DataMgr(zor::ThreadRunner* runner, QObject* parent) : QThread(parent), runner_(runner)
{
}

DataMgr::~DataMgr()
{
    if (isRunning()) {
        cancel();
        wait();
    }
}

void DataMgr::update(int flags)
{
    dirtyFlags_ |= flags;
}

void DataMgr::start(int flags)
{
    if (isRunning())
        return;
    update(flags);
    canceled_ = false;
    status_ = 0;
    // An earlier cancel or failed load must not stop this run's jobs.
    if (runner_)
        runner_->setCanceled(false);
    QThread::start();
}

void DataMgr::clear(int flags)
{
    if (flags & DatasetDependencies) {
        cjsEstimates_.reset();
        singleStatistics_.reset();
        pairedStatistics_.reset();
        tripleStatistics_.reset();
    }
    if (flags & (DatasetDependencies | EstimationDependencies))
        clearEstimationResults();
    if (flags & StoredCorrections)
        TagLifeCorrectionsController().clear();
}

void DataMgr::cancel()
{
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

void DataMgr::run()
{
    if (dirtyFlags_ & DatasetDependencies)
        runStage(&DataMgr::updateDatasetDependencies);
    // Flag 1 is still set here only when the statistics stage did not finish.
    if (dirtyFlags_ & (DatasetDependencies | EstimationDependencies))
        runStage(&DataMgr::updateEstimationDependencies);
    // The fit and the bootstrap poll the runner's cancel flag themselves.
    if (dirtyFlags_ & ModeledEstimation)
        runStage(&DataMgr::estimate);
    if (dirtyFlags_ & VarianceBootstrap)
        runStage(&DataMgr::bootstrapVariance);
    // A canceled run keeps its flags for the next one.
    if (!canceled_)
        dirtyFlags_ = 0;
}

void DataMgr::runStage(void (DataMgr::*stage)())
{
    QString message;
    try {
        (this->*stage)();
        return;
    } catch (const NR3::NRError& e) {
        message = QString::fromUtf8(e.message);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unexpected error.");
    }
    status_ |= NumericalError;
    if (runner_)
        runner_->setErrorMessage(message);
}

void DataMgr::updateDatasetDependencies()
{
    if (canceled_)
        return;
    clear(DatasetDependencies);
    if (canceled_)
        return;
    try {
        createStatistics();
    } catch (...) {
        // Nothing half-built stays; flag 1 stays set.
        clear(DatasetDependencies);
        throw;
    }
    if (canceled_)
        clear(DatasetDependencies);
    else
        dirtyFlags_ &= ~DatasetDependencies;
    emit datasetDependenciesUpdated();
}

void DataMgr::createStatistics()
{
    bool known = false;
    const int studyType = SorelSettings::instance()->value(StudyTypeKey).toInt(&known);
    if (!known)
        return;
    switch (studyType) {
    case SingleReleaseStudy:
        singleStatistics_ = std::make_unique<SingleReleaseStatistics>(datasetId_);
        cjsEstimates_ = std::make_unique<SingleReleaseCjsEstimates>(*singleStatistics_);
        break;
    case PairedReleaseStudy:
        pairedStatistics_ = std::make_unique<PairedReleaseStatistics>(datasetId_);
        cjsEstimates_ = std::make_unique<PairedReleaseCjsEstimates>(*pairedStatistics_);
        break;
    case TripleReleaseStudy:
        tripleStatistics_ = std::make_unique<TripleReleaseStatistics>(datasetId_);
        cjsEstimates_ = std::make_unique<TripleReleaseCjsEstimates>(*tripleStatistics_);
        break;
    default:
        break;
    }
}

// The estimation stages and their results come with the tag-life correction, the likelihoods
// and the fit; until then these have nothing to build or delete.
void DataMgr::updateEstimationDependencies()
{
}

void DataMgr::estimate()
{
}

void DataMgr::bootstrapVariance()
{
}

void DataMgr::clearEstimationResults()
{
}

} // namespace sorel
