/*
 * Fits and evaluates the Weibull curves for the derived kinds. fitCore asks the derived class for
 * start values and a likelihood, optimizes, and then reads the variances from the covariance
 * matrix, with the derived class supplying the displacement entries. fit reports a failed
 * covariance step by its result, while fitAndStore lets it throw; only fitAndStore computes the
 * mean and keeps the copy that restore brings back.
 */
#include "estimation/taglife/WeibullSurvivalFunction.h"

#include "estimation/taglife/TagLifeFitting.h"
#include "estimation/taglife/WeibullMeanTagLife.h"
#include "estimation/taglife/WeibullNegLogLikelihood.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/statistics/LineFit.h"

#include <algorithm>
#include <cmath>

namespace sorel {

namespace {
constexpr double hessianStep = 1e-5;
} // namespace

WeibullSurvivalFunction::WeibullSurvivalFunction(int truncationCount)
    : SurvivalFunction(truncationCount)
{
}

QVector<double> WeibullSurvivalFunction::parameters() const
{
    QVector<double> values = {current_.shape, current_.scale, current_.displacement};
    // Cuts off the displacement for a kind that does not fit it.
    values.resize(parameterCount());
    return values;
}

QVector<double> WeibullSurvivalFunction::parameterVariances() const
{
    QVector<double> values = {current_.shapeVariance, current_.scaleVariance,
                              current_.displacementVariance};
    values.resize(parameterCount());
    return values;
}

void WeibullSurvivalFunction::setParameters(double shape, double scale, double displacement)
{
    current_.shape = shape;
    current_.scale = scale;
    current_.displacement = displacement;
}

double WeibullSurvivalFunction::value(double t) const
{
    // Before the displacement the base of the power would be negative, which gives NaN for a
    // fractional shape.
    if (t <= current_.displacement)
        return 1.0;
    return std::exp(-std::pow((t - current_.displacement) / current_.scale, current_.shape));
}

void WeibullSurvivalFunction::probabilityPlotStart(const QVector<double>& times, double& shape,
                                                   double& scale)
{
    std::vector<double> sorted(times.begin(), times.end());
    std::sort(sorted.begin(), sorted.end());
    const double n = static_cast<double>(sorted.size());
    std::vector<double> x(sorted.size());
    std::vector<double> y(sorted.size());
    for (std::size_t k = 1; k <= sorted.size(); ++k) {
        // Dividing by n + 1 keeps the probability below 1 at the largest time, where the inner
        // logarithm would otherwise be infinite: for n = 9 and k = 9 it is 0.9, and y is
        // ln(2.303), about 0.83.
        y[k - 1] = std::log(-std::log(1.0 - k / (n + 1.0)));
        x[k - 1] = std::log(sorted[k - 1]);
    }
    const NR3::LineFit line(x, y);
    shape = line.b;
    // Without displacement the curve makes y = shape ln t - shape ln scale, so slope 2 and
    // intercept -9.21 give exp(4.605), about 100.
    scale = std::exp(-line.a / line.b);
}

void WeibullSurvivalFunction::fitCore(const QVector<double>& times, bool* ok)
{
    tagLifeFitting::requireFailures(times.size(), truncationCount_);
    const int n = parameterCount();
    std::vector<double> parameters(n, 0.0);
    startValues(parameters, times);
    const std::unique_ptr<WeibullNegLogLikelihood> likelihood =
        createNegLogLikelihood(times, truncationCount_);

    // Cleared before the optimizer runs, so that an exception from it cannot leave an earlier
    // fit's variances or success flag standing.
    current_.shapeVariance = current_.scaleVariance = current_.displacementVariance = -1.0;
    fitSucceeded_ = false;
    tagLifeFitting::estimateWithSettingsOptimizer(*likelihood, parameters);

    setParameters(parameters[0], parameters[1], displacement(parameters));
    truncationTime_ = likelihood->truncationTime();
    logLikelihood_ = -likelihood->value(parameters);
    timeCount_ = times.size();
    current_.shapeVariance = current_.scaleVariance = current_.displacementVariance = -1.0;
    current_.shapeScaleCovariance = current_.shapeDisplacementCovariance =
        current_.scaleDisplacementCovariance = -1.0;

    zor::Matrix<double> cov(n, n, 0.0);
    zor::CovarianceCalculator calculator(tagLifeFitting::AbandonScope::flag(), hessianStep);
    // The likelihood works on its own copy of the times and does not write to this curve, so these
    // evaluations leave the fitted parameters in place.
    calculator.covariance(*likelihood, parameters, cov, nullptr, ok);
    if (ok && !*ok) {
        errorText_ = calculator.message();
        // The parameters and log-likelihood stay as fitted, the variances at -1 and fitSucceeded_
        // false.
        return;
    }
    current_.shapeVariance = cov(0, 0);
    current_.scaleVariance = cov(1, 1);
    current_.displacementVariance = displacementVariance(cov);
    current_.shapeScaleCovariance = cov(0, 1);
    current_.shapeDisplacementCovariance = shapeDisplacementCovariance(cov);
    current_.scaleDisplacementCovariance = scaleDisplacementCovariance(cov);
    fitSucceeded_ = true;
}

bool WeibullSurvivalFunction::fit(const QVector<double>& times)
{
    bool ok = true;
    fitCore(times, &ok);
    return ok;
}

void WeibullSurvivalFunction::fitAndStore(const QVector<double>& times)
{
    fitCore(times, nullptr);
    const WeibullMeanTagLife mean = weibullMeanTagLife(current_);
    meanTagLife_ = mean.mean;
    meanTagLifeStandardError_ = mean.standardError;
    stored_ = current_;
    storedLogLikelihood_ = logLikelihood_;
    // fitSucceeded_ is true here: with a null ok, fitCore either throws or reaches its last line.
    fitted_ = fitSucceeded_;
}

void WeibullSurvivalFunction::restore()
{
    current_.shape = stored_.shape;
    current_.scale = stored_.scale;
    current_.displacement = stored_.displacement;
    current_.shapeVariance = stored_.shapeVariance;
    current_.scaleVariance = stored_.scaleVariance;
    current_.displacementVariance = stored_.displacementVariance;
    logLikelihood_ = storedLogLikelihood_;
}

} // namespace sorel
