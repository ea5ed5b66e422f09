#include "estimation/jobs/VarianceBootstrapper.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/CorrectionReplicatorI.h"
#include "estimation/jobs/ReplicateOutcomeLattice.h"
#include "estimation/jobs/TagLifeCorrectionReplicates.h"
#include "estimation/likelihood/SorelLikelihood.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/ReplanningPool.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "estimation/taglife/TagLifeFitting.h"
#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/OptimizerI.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/SampleStatistics.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QVector>

#include <algorithm>
#include <deque>
#include <exception>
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
// from, for that worker's likelihood.
class ReplicateFactorView : public TagLifeCorrectionI {
public:
    ReplicateFactorView(const TagLifeCorrection& correction, TagLifeCorrection::CellMap factors)
        : factors(std::move(factors)), correction_(correction)
    {
    }

    double correction(int release, int bin, int site) const override
    {
        return correction_.correctionIn(factors, release, bin, site);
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
    const TagLifeCorrection& correction_;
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
    complete_ = false;
    SorelSettings::instance()->setValue(IsBootstrapActiveKey, false);
    if (!checkInputs())
        return;
    try {
        bootstrap();
    } catch (const NR3::NRError& e) {
        error(QString::fromUtf8(e.message));
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
    }
}

QString VarianceBootstrapper::startStatus()
{
    return BootstrappingText;
}

bool VarianceBootstrapper::stopsAfterFailure(int& failures)
{
    if (++failures < MaxConsecutiveFailures)
        return false;
    status(TooManyFailuresText);
    return true;
}

int VarianceBootstrapper::replicateInTurn(ReplicateSums& sums, const Fitting& fitting)
{
    const std::unique_ptr<zor::OptimizerI> optimizer =
        zor::createOptimizerFromString(fitting.optimizerText);
    zor::Estimator estimator(*optimizer, fitting.endingCriterion);
    const int n = fitting.parameterCount;
    std::vector<double> parameters(static_cast<size_t>(n), 0.0);
    zor::Matrix<double> covariance(n, n, 0.0);
    const std::atomic<bool>* cancel = canceledFlag();
    zor::CovarianceCalculator calculator(cancel, HessianStep);

    int done = 0;
    int failures = 0;
    while (done < iterations_ && !isCanceled()) {
        setProgress(done);
        try {
            QString failureText;
            if (!correction_->replicateAll(failureText)) {
                if (stopsAfterFailure(failures))
                    break;
                continue;
            }
            likelihood_->startValues(parameters);
            estimator.estimate(*likelihood_, parameters, cancel);
            calculator.covariance(*likelihood_, parameters, covariance);
        } catch (const NR3::NRError&) {
            if (stopsAfterFailure(failures))
                break;
            continue;
        } catch (const std::exception&) {
            if (stopsAfterFailure(failures))
                break;
            continue;
        }
        // A pass cut short by the cancel flag has no usable fit; the loop test ends the run.
        if (isCanceled())
            continue;
        ++done;
        failures = 0;
        sums.add(*likelihood_->createEstimates(parameters, &covariance));
    }
    return done;
}

namespace {

// One replicate on the run's path: its refits, then the fit of the likelihood to its factors.
struct PathReplicate {
    std::unique_ptr<TagLifeReplicate> tagLife;
    // Handed to a worker or waiting for one; then evaluated (both set by the scheduler).
    bool queued = false;
    bool evaluated = false;
    bool fitted = false;
    std::vector<double> parameters;
    zor::Matrix<double> covariance;
    std::unique_ptr<ModeledEstimates> estimates;
};

// What one worker owns: its copies of the curves to refit, its replicate factors with the
// likelihood that reads them, and its optimizer.
struct VarianceWorker {
    std::vector<std::unique_ptr<SurvivalFunction>> curves;
    QVector<double> sample;
    std::unique_ptr<SurvivalMemo> memo;
    std::unique_ptr<ReplicateFactorView> factors;
    std::unique_ptr<SorelLikelihood> likelihood;
    std::unique_ptr<zor::OptimizerI> optimizer;
    std::unique_ptr<zor::Estimator> estimator;
    std::unique_ptr<zor::CovarianceCalculator> calculator;
};

} // namespace

// The tag-life refits decide what is drawn next, so the workers refit the replicates the
// sequential run most likely draws next (a lattice of positions); after every task the run's
// thread walks the path as far as the refits reach, hands out the likelihood fits of the path's
// replicates and further refits, and takes the results in the path's order, as the sequential
// run takes them.
int VarianceBootstrapper::replicateSideBySide(ReplicateSums& sums, const Fitting& fitting,
                                              TagLifeCorrection& correction, int threads)
{
    correction.prepareReplicates();
    const int curveCount = correction.replicateCurveCount();
    const std::atomic<bool>* cancel = canceledFlag();
    const int n = fitting.parameterCount;

    std::vector<VarianceWorker> workers(static_cast<size_t>(threads));
    for (VarianceWorker& worker : workers) {
        for (int curve = 0; curve < curveCount; ++curve)
            worker.curves.push_back(correction.cloneReplicateCurve(curve));
        worker.factors = std::make_unique<ReplicateFactorView>(correction, correction.estimates());
        worker.likelihood = likelihood_->clone(*worker.factors);
        worker.optimizer = zor::createOptimizerFromString(fitting.optimizerText);
        worker.estimator =
            std::make_unique<zor::Estimator>(*worker.optimizer, fitting.endingCriterion);
        worker.calculator = std::make_unique<zor::CovarianceCalculator>(cancel, HessianStep);
    }

    const auto refit = [&](VarianceWorker& worker, TagLifeReplicate& replicate) {
        const tagLifeFitting::SettingsSnapshot settings(fitting.optimizerText,
                                                        fitting.endingCriterion);
        const tagLifeFitting::AbandonScope abandon(&replicate.abandoned);
        ReplicateOutcomeLattice::refit(correction, replicate, worker.curves, worker.sample);
    };
    const auto evaluate = [&](VarianceWorker& worker, PathReplicate& replicate) {
        TagLifeReplicate& tagLife = *replicate.tagLife;
        for (int curve = 0; curve < curveCount; ++curve) {
            const SurvivalFunction& refitted = *tagLife.curves[static_cast<size_t>(curve)];
            if (worker.memo)
                worker.memo->rebind(refitted);
            else
                worker.memo = std::make_unique<SurvivalMemo>(refitted);
            zor::RandomGenerator generator = tagLife.drawStarts[static_cast<size_t>(curve)];
            correction.replicateFactors(curve, *worker.memo, generator, worker.factors->factors);
        }
        tagLife.curves.clear();
        replicate.parameters.assign(static_cast<size_t>(n), 0.0);
        replicate.covariance = zor::Matrix<double>(n, n, 0.0);
        try {
            worker.likelihood->startValues(replicate.parameters);
            worker.estimator->estimate(*worker.likelihood, replicate.parameters, cancel);
            worker.calculator->covariance(*worker.likelihood, replicate.parameters,
                                          replicate.covariance);
            replicate.fitted = !cancel->load();
            if (replicate.fitted)
                replicate.estimates =
                    worker.likelihood->createEstimates(replicate.parameters, &replicate.covariance);
        } catch (const NR3::NRError&) {
            replicate.fitted = false;
        } catch (const std::exception&) {
            replicate.fitted = false;
        }
    };

    zor::Random& random = zor::Random::instance();
    ReplicateOutcomeLattice lattice(correction, random.state());
    zor::RandomGenerator end = random.state();
    // The path's replicates from the first not taken yet, in the sequential order.
    std::deque<std::unique_ptr<PathReplicate>> path;
    int done = 0;
    int failures = 0;
    bool stopped = false;

    // After every task that ends the run's thread plans again: the likelihood fits of the
    // path's replicates first, then the refits likeliest to be reached next.
    const auto refitTask = [&](TagLifeReplicate* replicate) {
        replicate->queued = true;
        return ReplanningPool::Task{
            [&, replicate](int worker) { refit(workers[static_cast<size_t>(worker)], *replicate); },
            [replicate] { replicate->fitted = true; }};
    };
    const auto evaluationTask = [&](PathReplicate* replicate) {
        replicate->queued = true;
        return ReplanningPool::Task{[&, replicate](int worker) {
                                        evaluate(workers[static_cast<size_t>(worker)], *replicate);
                                    },
                                    [replicate] { replicate->evaluated = true; }};
    };
    // The replicate a task not started yet was queued for, so that it can be handed out again.
    std::deque<std::pair<TagLifeReplicate*, PathReplicate*>> queuedFor;
    ReplanningPool::run(threads, [&](std::deque<ReplanningPool::Task>& queue, int idle) {
        while (lattice.current().fitted) {
            auto replicate = std::make_unique<PathReplicate>();
            replicate->tagLife = lattice.takeCurrent();
            path.push_back(std::move(replicate));
        }
        while (!path.empty() && !stopped && !isCanceled()) {
            PathReplicate& replicate = *path.front();
            const bool drawn = replicate.tagLife->reached == curveCount;
            if (drawn && !replicate.evaluated)
                break;
            end = replicate.tagLife->after;
            if (!drawn || !replicate.fitted) {
                stopped = stopsAfterFailure(failures);
            } else {
                ++done;
                failures = 0;
                sums.add(*replicate.estimates);
                setProgress(done);
                stopped = done == iterations_;
            }
            path.pop_front();
        }
        if (stopped || isCanceled()) {
            lattice.abandonAll();
            return false;
        }

        // Tasks not started yet go back: the path may have moved on since they were queued.
        for (std::size_t started = queuedFor.size() - queue.size(); started > 0; --started)
            queuedFor.pop_front();
        for (const auto& [refit, evaluation] : queuedFor) {
            if (refit)
                refit->queued = false;
            else
                evaluation->queued = false;
        }
        queue.clear();
        queuedFor.clear();
        int pending = 0;
        for (const auto& replicate : path) {
            if (replicate->tagLife->reached < curveCount || replicate->evaluated)
                continue;
            ++pending;
            if (!replicate->queued) {
                queue.push_back(evaluationTask(replicate.get()));
                queuedFor.emplace_back(nullptr, replicate.get());
            }
        }
        // Refits beyond what the run still needs would be wasted, and so would refits
        // queued beyond the free workers: the path may have moved on when they start.
        if (done + pending < iterations_) {
            const int wanted = idle - static_cast<int>(queue.size());
            for (TagLifeReplicate* replicate : lattice.next(std::max(wanted, 0))) {
                queue.push_back(refitTask(replicate));
                queuedFor.emplace_back(replicate, nullptr);
            }
        }
        return true;
    });
    random.setState(end);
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
    survivalFullVariance_ = zor::Matrix<double>(sums.rows(), sums.columns(), 0.0);
    cumulativeSurvivalFullVariance_ = survivalFullVariance_;

    int done = 0;
    {
        correction_->saveEstimates();
        const RestoreOnExit restore{*correction_};
        TagLifeCorrection* split = correction_->splitCorrection();
        const int threads = bootstrapThreadCount();
        done = split && threads > 1 ? replicateSideBySide(sums, fitting, *split, threads)
                                    : replicateInTurn(sums, fitting);
    }

    // Every iteration done: a cancel that came after the last one stops nothing.
    if (done != iterations_) {
        if (isCanceled())
            status(CanceledText);
        return;
    }
    fullVariance_ = sums.designFullVariance(iterations_);
    for (int g = 0; g < sums.rows(); ++g) {
        for (int j = 1; j <= sums.lastReach(g); ++j) {
            survivalFullVariance_(g, j) = sums.survivalFullVariance(g, j, iterations_);
            cumulativeSurvivalFullVariance_(g, j) = sums.cumulativeFullVariance(g, j, iterations_);
        }
    }
    setProgress(iterations_);
    settings->setValue(FullVarianceBootstrapIterationsUsedKey, iterations_);
    settings->setValue(IsBootstrapActiveKey, true);
    complete_ = true;
    status(DoneText);
}

} // namespace sorel
