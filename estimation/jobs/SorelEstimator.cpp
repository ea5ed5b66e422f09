/*
 * Fits a likelihood's parameters and then computes their covariance matrix, as one job of a thread
 * runner. setFit() must supply all three pointers beforehand, and they have to stay valid until
 * run() returns; with one missing, run() ends without a result. The covariance is computed only
 * after a fit that neither threw nor was cancelled.
 */
#include "estimation/jobs/SorelEstimator.h"

#include "estimation/likelihood/SorelLikelihood.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/OptimizerI.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <exception>
#include <memory>

namespace sorel {

namespace {

constexpr double HessianStep = 1e-5;

QString quotedError(const char* prefix, const char* message)
{
    return QString::fromLatin1(prefix) + QLatin1Char('"') + QString::fromUtf8(message) +
           QLatin1Char('"');
}

const char ParameterEstimationError[] = "Parameter estimation error:  ";
const char CovarianceEstimationError[] = "Covariance matrix estimation error:  ";

} // namespace

SorelEstimator::SorelEstimator(zor::ThreadRunner* runner) : zor::ThreadRunnable(runner)
{
}

void SorelEstimator::setFit(SorelLikelihood* likelihood, std::vector<double>* parameters,
                            zor::Matrix<double>* covariance)
{
    likelihood_ = likelihood;
    parameters_ = parameters;
    covariance_ = covariance;
}

void SorelEstimator::run()
{
    busy();
    // Reset before the checks, so that an early return cannot leave the flag of an earlier run
    // standing.
    covarianceComputed_ = false;
    if (!likelihood_ || !parameters_ || !covariance_)
        return;
    if (fit())
        computeCovariance();
}

bool SorelEstimator::fit()
{
    zor::ZorSettings* settings = SorelSettings::instance();
    // The estimator is constructed on this optimizer, so the optimizer is declared first and
    // destroyed last.
    const std::unique_ptr<zor::OptimizerI> optimizer =
        zor::createOptimizerFromString(settings->value(OptimizerKey).toString());
    zor::Estimator estimator(*optimizer, settings->value(EstimationEndingCriterionKey).toDouble());
    connect(&estimator, &zor::Estimator::statusMessage, this, &SorelEstimator::onStatusMessage);
    try {
        estimator.estimate(*likelihood_, *parameters_, canceledFlag());
    } catch (const std::exception& e) {
        error(quotedError(ParameterEstimationError, e.what()));
        // A failed fit is marked as cancelled too, so isCanceled() alone does not tell the two
        // apart.
        setCanceled(true);
        return false;
    }
    return !isCanceled();
}

void SorelEstimator::computeCovariance()
{
    try {
        zor::CovarianceCalculator calculator(canceledFlag(), HessianStep);
        calculator.covariance(*likelihood_, *parameters_, *covariance_);
    } catch (const std::exception& e) {
        // Unlike a failed fit, this does not cancel the run: the fitted parameters remain and
        // covarianceComputed_ stays false.
        error(quotedError(CovarianceEstimationError, e.what()));
        return;
    }
    // A cancelled Hessian leaves the matrix unwritten.
    covarianceComputed_ = !isCanceled();
}

void SorelEstimator::onStatusMessage(const QString& message)
{
    status(message);
}

} // namespace sorel
