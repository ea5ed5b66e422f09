#include "estimation/jobs/VarianceBootstrapper.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/CorrectionReplicatorI.h"
#include "estimation/jobs/TagLifeCorrectionReplicates.h"
#include "estimation/likelihood/SorelLikelihood.h"
#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/OptimizerI.h"
#include "numerics/statistics/SampleStatistics.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QVector>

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

// The replicates' estimates and the sums of their model variances, per release row g and
// reach j = 1 .. last reach of g, and of the design survival.
class ReplicateSums {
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

// Puts the correction's point estimates back however the replicate loop ends.
struct RestoreOnExit {
    CorrectionReplicatorI& correction;
    ~RestoreOnExit() { correction.restoreEstimates(); }
};

} // namespace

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

void VarianceBootstrapper::bootstrap()
{
    zor::ZorSettings* settings = SorelSettings::instance();
    busy();
    status(BootstrappingText);
    setProgressTotal(iterations_);

    const std::unique_ptr<zor::OptimizerI> optimizer =
        zor::createOptimizerFromString(settings->value(OptimizerKey).toString());
    zor::Estimator estimator(*optimizer, settings->value(EstimationEndingCriterionKey).toDouble());

    const int n = likelihood_->parameterCount();
    std::vector<double> parameters(static_cast<size_t>(n), 0.0);
    zor::Matrix<double> covariance(n, n, 0.0);

    ReplicateSums sums(*likelihood_->createEstimates(parameters, nullptr));
    survivalFullVariance_ = zor::Matrix<double>(sums.rows(), sums.columns(), 0.0);
    cumulativeSurvivalFullVariance_ = survivalFullVariance_;

    const std::atomic<bool>* cancel = canceledFlag();
    zor::CovarianceCalculator calculator(cancel, HessianStep);

    int done = 0;
    {
        correction_->saveEstimates();
        const RestoreOnExit restore{*correction_};
        int failures = 0;
        // Counts a failed draw or fit; true when the run must stop.
        const auto failed = [&]() {
            if (++failures < MaxConsecutiveFailures)
                return false;
            status(TooManyFailuresText);
            return true;
        };
        while (done < iterations_ && !isCanceled()) {
            setProgress(done);
            try {
                QString failureText;
                if (!correction_->replicateAll(failureText)) {
                    if (failed())
                        break;
                    continue;
                }
                likelihood_->startValues(parameters);
                estimator.estimate(*likelihood_, parameters, cancel);
                calculator.covariance(*likelihood_, parameters, covariance);
            } catch (const NR3::NRError&) {
                if (failed())
                    break;
                continue;
            } catch (const std::exception&) {
                if (failed())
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
    }

    if (isCanceled()) {
        status(CanceledText);
        return;
    }
    if (done != iterations_)
        return;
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
