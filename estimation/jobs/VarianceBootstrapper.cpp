#include "estimation/jobs/VarianceBootstrapper.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/CorrectionReplicatorI.h"
#include "estimation/jobs/TagLifeCorrectionReplicates.h"
#include "estimation/likelihood/SorelLikelihood.h"
#include "estimation/taglife/BootstrapAttempts.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "estimation/taglife/TagLifeFitting.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/OptimizerI.h"
#include "numerics/statistics/SampleStatistics.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QVector>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <vector>

namespace sorel {

namespace {

constexpr double HessianStep = 1e-5;

const QString BootstrappingText = QStringLiteral("Bootstrapping variance...");
const QString TooManyFailuresText =
    QStringLiteral("Too many consecutive failures - unable to estimate full variance");
const QString CanceledText = QStringLiteral("Full variance calculuation canceled.");
const QString DoneText = QStringLiteral("Done.");

double sampleVariance(const QVector<double>& values)
{
    return zor::meanAndVariance(values).second;
}

// Puts the correction's point estimates back however the replicate loop ends.
struct RestoreOnExit {
    CorrectionReplicatorI& correction;
    ~RestoreOnExit() { correction.restoreEstimates(); }
};

// The factors of one worker's replicates, read through the cells of the correction they came
// from, for that worker's likelihood. A fit reads them thousands of times, so after each
// replicate they are laid out by (release, bin, site) index, as the likelihood asks for them.
class ReplicateFactorView : public TagLifeCorrectionI {
public:
    ReplicateFactorView(const TagLifeCorrection& correction, TagLifeCorrection::CellMap factors)
        : factors(std::move(factors)), correction_(correction)
    {
        const ReleaseMap& map = correction.releaseMap();
        releases_ = map.releaseCount();
        for (int r = 0; r < releases_; ++r) {
            bins_ = std::max(bins_, map.releaseBinIds()[r].size());
            sites_ = std::max(sites_, map.releaseSiteIds()[r].size());
        }
        laidOut_.resize(static_cast<size_t>(releases_ * bins_ * sites_));
        layOut();
    }

    // After factors changed.
    void layOut()
    {
        for (int r = 0; r < releases_; ++r)
            for (int b = 0; b < bins_; ++b)
                for (int s = 0; s < sites_; ++s)
                    laidOut_[index(r, b, s)] = correction_.correctionIn(factors, r, b, s);
    }

    double correction(int release, int bin, int site) const override
    {
        if (release < 0 || release >= releases_ || bin < 0 || bin >= bins_ || site < 0 ||
            site >= sites_)
            return correction_.correctionIn(factors, release, bin, site);
        return laidOut_[index(release, bin, site)];
    }
    double correctionVariance(int release, int bin, int site) const override
    {
        return correction_.correctionVariance(release, bin, site);
    }
    double correctionCovariance(int release1, int bin1, int site1, int release2, int bin2,
                                int site2) const override
    {
        return correction_.correctionCovariance(release1, bin1, site1, release2, bin2, site2);
    }
    bool isComplete() const override { return correction_.isComplete(); }

    // Copies of the point factors, replaced replicate by replicate.
    TagLifeCorrection::CellMap factors;

private:
    size_t index(int release, int bin, int site) const
    {
        return static_cast<size_t>((release * bins_ + bin) * sites_ + site);
    }

    const TagLifeCorrection& correction_;
    int releases_ = 0;
    int bins_ = 0;
    int sites_ = 0;
    std::vector<double> laidOut_;
};

} // namespace

// The optimizer set-up every replicate fit of a run uses.
struct VarianceBootstrapper::Fitting {
    QString optimizerText;
    double endingCriterion = 0.0;
    int parameterCount = 0;
};

// The replicates' estimates and the sums of their model variances, per release row g and
// reach j = 1 .. last reach of g, and of the design survival.
class VarianceBootstrapper::ReplicateSums {
public:
    explicit ReplicateSums(const ModeledEstimates& layout)
        : rows_(layout.releaseCount()), columns_(layout.reachCount()),
          survival_(static_cast<size_t>(rows_ * columns_)),
          cumulative_(static_cast<size_t>(rows_ * columns_)),
          survivalVariance_(rows_, columns_, 0.0), cumulativeVariance_(rows_, columns_, 0.0)
    {
        for (int g = 0; g < rows_; ++g)
            lastReach_.push_back(layout.lastReach(g));
    }

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int lastReach(int g) const { return lastReach_[static_cast<size_t>(g)]; }

    void add(const ModeledEstimates& estimates)
    {
        design_.append(estimates.designSurvival());
        designVariance_ += estimates.designSurvivalVariance();
        for (int g = 0; g < rows_; ++g) {
            for (int j = 1; j <= lastReach(g); ++j) {
                survival_[index(g, j)].append(estimates.survival(g, j));
                survivalVariance_(g, j) += estimates.survivalVariance(g, j);
                cumulative_[index(g, j)].append(estimates.cumulativeSurvival(g, j));
                cumulativeVariance_(g, j) += estimates.cumulativeSurvivalVariance(g, j);
            }
        }
    }

    // Mean model variance plus the variance between the replicates.
    double designFullVariance(int n) const { return sampleVariance(design_) + designVariance_ / n; }
    double survivalFullVariance(int g, int j, int n) const
    {
        return survivalVariance_(g, j) / n + sampleVariance(survival_[index(g, j)]);
    }
    double cumulativeFullVariance(int g, int j, int n) const
    {
        return cumulativeVariance_(g, j) / n + sampleVariance(cumulative_[index(g, j)]);
    }

private:
    size_t index(int g, int j) const { return static_cast<size_t>(g * columns_ + j); }

    int rows_;
    int columns_;
    std::vector<int> lastReach_;
    std::vector<QVector<double>> survival_;
    std::vector<QVector<double>> cumulative_;
    zor::Matrix<double> survivalVariance_;
    zor::Matrix<double> cumulativeVariance_;
    QVector<double> design_;
    double designVariance_ = 0.0;
};

VarianceBootstrapper::VarianceBootstrapper(zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner),
      iterations_(SorelSettings::instance()->value(FullVarianceBootstrapIterationsKey).toInt())
{
}

VarianceBootstrapper::~VarianceBootstrapper() = default;

void VarianceBootstrapper::setInputs(SorelLikelihood* likelihood, TagLifeCorrection* correction)
{
    setInputs(likelihood,
              correction ? std::make_unique<TagLifeCorrectionReplicates>(*correction) : nullptr);
}

void VarianceBootstrapper::setInputs(SorelLikelihood* likelihood,
                                     std::unique_ptr<CorrectionReplicatorI> correction)
{
    likelihood_ = likelihood;
    correction_ = std::move(correction);
    dropResults();
}

void VarianceBootstrapper::dropResults()
{
    complete_ = false;
    lastRunCompleted_ = false;
    fullVariance_ = 0.0;
    survivalFullVariance_ = zor::Matrix<double>();
    cumulativeSurvivalFullVariance_ = zor::Matrix<double>();
}

double VarianceBootstrapper::survivalFullVariance(int g, int j) const
{
    const zor::Matrix<double>& m = survivalFullVariance_;
    return g >= 0 && g < m.rows && j >= 1 && j < m.cols ? m(g, j) : -1.0;
}

double VarianceBootstrapper::cumulativeSurvivalFullVariance(int g, int j) const
{
    const zor::Matrix<double>& m = cumulativeSurvivalFullVariance_;
    return g >= 0 && g < m.rows && j >= 1 && j < m.cols ? m(g, j) : -1.0;
}

bool VarianceBootstrapper::checkInputs()
{
    if (!likelihood_) {
        error(QStringLiteral("Unable to estimate full variance: no modeled estimates."));
        return false;
    }
    if (!correction_) {
        error(QStringLiteral(
            "Unable to estimate full variance: tag-life corrections are not in use."));
        return false;
    }
    if (iterations_ < 1) {
        error(QStringLiteral("Unable to estimate full variance: no bootstrap iterations."));
        return false;
    }
    return true;
}

void VarianceBootstrapper::run()
{
    lastRunCompleted_ = false;
    if (!checkInputs()) {
        dropResults();
        return;
    }
    try {
        bootstrap();
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
    }
}

QString VarianceBootstrapper::startStatus()
{
    return BootstrappingText;
}

namespace {

// What one worker owns: how it draws a replicate of the factors its likelihood reads, that
// likelihood, and its optimizer. On one thread the worker draws into the correction's own
// factors, which the run's likelihood reads; side by side each draws into factors of its own
// through copies of the curves, read by a copy of the likelihood.
struct VarianceWorker {
    std::function<bool(zor::RandomGenerator&)> replicate;
    SorelLikelihood* likelihood = nullptr;
    std::unique_ptr<zor::OptimizerI> optimizer;
    std::unique_ptr<zor::Estimator> estimator;
    // Side by side: what replicate draws into, and the likelihood that reads it.
    TagLifeCorrection::ReplicateWork work;
    std::unique_ptr<ReplicateFactorView> factors;
    std::unique_ptr<SorelLikelihood> ownLikelihood;
};

// What one attempt yields: its fit and the estimates that read it.
struct VarianceAttempt {
    std::vector<double> parameters;
    zor::Matrix<double> covariance;
    std::unique_ptr<ModeledEstimates> estimates;
};

} // namespace

// Each replicate is an attempt with a generator of its own: its refits, the factors they give
// and the fit of the likelihood to them run on a worker, and the attempts are taken in their
// order. Side by side only with the correction's split-up operations.
int VarianceBootstrapper::replicate(ReplicateSums& sums, const Fitting& fitting)
{
    TagLifeCorrection* split = correction_->splitCorrection();
    const int threads = split ? bootstrapThreadCount() : 1;
    const int n = fitting.parameterCount;

    std::vector<VarianceWorker> workers(static_cast<size_t>(threads));
    for (VarianceWorker& worker : workers) {
        if (threads == 1) {
            worker.likelihood = likelihood_;
            worker.replicate = [this](zor::RandomGenerator& generator) {
                QString failureText;
                return correction_->replicateAll(generator, failureText);
            };
        } else {
            worker.work = split->copiedReplicateWork();
            worker.factors = std::make_unique<ReplicateFactorView>(*split, split->estimates());
            worker.ownLikelihood = likelihood_->clone(*worker.factors);
            worker.likelihood = worker.ownLikelihood.get();
            worker.replicate = [split, &worker](zor::RandomGenerator& generator) {
                if (!split->replicate(worker.work, generator, worker.factors->factors, nullptr))
                    return false;
                worker.factors->layOut();
                return true;
            };
        }
        worker.optimizer = zor::createOptimizerFromString(fitting.optimizerText);
        worker.estimator =
            std::make_unique<zor::Estimator>(*worker.optimizer, fitting.endingCriterion);
    }

    int done = 0;
    BootstrapAttemptSteps<VarianceAttempt> steps;
    // A cancel abandons every attempt under way, so the attempts' fits poll their own flag.
    steps.work = [&](int w, VarianceAttempt& attempt, zor::RandomGenerator& generator,
                     const std::atomic<bool>& abandoned) {
        VarianceWorker& worker = workers[static_cast<size_t>(w)];
        attempt.parameters.assign(static_cast<size_t>(n), 0.0);
        attempt.covariance = zor::Matrix<double>(n, n, 0.0);
        try {
            {
                const tagLifeFitting::SettingsSnapshot settings(fitting.optimizerText,
                                                                fitting.endingCriterion);
                const tagLifeFitting::AbandonScope abandon(&abandoned);
                if (!worker.replicate(generator))
                    return false;
            }
            worker.likelihood->startValues(attempt.parameters);
            worker.estimator->estimate(*worker.likelihood, attempt.parameters, &abandoned);
            zor::CovarianceCalculator calculator(&abandoned, HessianStep);
            calculator.covariance(*worker.likelihood, attempt.parameters, attempt.covariance);
        } catch (const std::exception&) {
            return false;
        }
        // An attempt cut short has no usable fit.
        if (abandoned)
            return false;
        attempt.estimates =
            worker.likelihood->createEstimates(attempt.parameters, &attempt.covariance);
        return true;
    };
    steps.take = [&](VarianceAttempt& attempt, bool succeeded) {
        if (isCanceled())
            return false;
        if (succeeded) {
            ++done;
            sums.add(*attempt.estimates);
        }
        return true;
    };
    steps.stopRequested = [this] { return isCanceled(); };
    steps.progress = [this](int successes) { setProgress(successes); };
    if (BootstrapAttempts<VarianceAttempt>::run(threads, iterations_, MaxConsecutiveFailures,
                                                steps))
        status(TooManyFailuresText);
    return done;
}

void VarianceBootstrapper::bootstrap()
{
    zor::ZorSettings* settings = SorelSettings::instance();
    busy();
    status(BootstrappingText);
    setProgressTotal(iterations_);

    Fitting fitting;
    fitting.optimizerText = settings->value(OptimizerKey).toString();
    fitting.endingCriterion = settings->value(EstimationEndingCriterionKey).toDouble();
    fitting.parameterCount = likelihood_->parameterCount();

    ReplicateSums sums(*likelihood_->createEstimates(
        std::vector<double>(static_cast<size_t>(fitting.parameterCount), 0.0), nullptr));

    int done = 0;
    {
        correction_->saveEstimates();
        const RestoreOnExit restore{*correction_};
        done = replicate(sums, fitting);
    }

    // Every iteration done: a cancel that came after the last one stops nothing. A run that
    // stops short leaves the last complete results standing.
    if (done != iterations_) {
        if (isCanceled())
            status(CanceledText);
        return;
    }
    // Until the new count and the flag are stored together the flag names no results: a
    // refused write leaves it false rather than showing the new results under the old count.
    settings->setValue(IsBootstrapActiveKey, false);
    zor::Matrix<double> survival(sums.rows(), sums.columns(), 0.0);
    zor::Matrix<double> cumulative = survival;
    for (int g = 0; g < sums.rows(); ++g) {
        for (int j = 1; j <= sums.lastReach(g); ++j) {
            survival(g, j) = sums.survivalFullVariance(g, j, iterations_);
            cumulative(g, j) = sums.cumulativeFullVariance(g, j, iterations_);
        }
    }
    fullVariance_ = sums.designFullVariance(iterations_);
    survivalFullVariance_ = survival;
    cumulativeSurvivalFullVariance_ = cumulative;
    complete_ = true;
    lastRunCompleted_ = true;
    setProgress(iterations_);
    {
        // The count used and the flag that the full variance holds reach the table together.
        const zor::ZorSettings::WriteGroup together(*settings);
        settings->setValue(FullVarianceBootstrapIterationsUsedKey, iterations_);
        settings->setValue(IsBootstrapActiveKey, true);
    }
    status(DoneText);
}

} // namespace sorel
