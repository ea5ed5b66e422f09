/*
 * Runs a DownhillSimplex from the given parameters and announces start and end through signals.
 * minimize derives one initial step per parameter from stepSize_, passes the tolerance and the
 * evaluation cap on, and stores the result. The remaining methods exchange the three settings as
 * text under the keys below.
 */
#include "numerics/optimize/SimplexOptimizer.h"

#include "numerics/optimize/DownhillSimplex.h"
#include "numerics/optimize/Func.h"

namespace zor {

namespace {
// Spelled as the stored settings spell it.
const QString maxFuncEvaluationsKey = QStringLiteral("maxFuncEvalualtions");
const QString convergenceToleranceKey = QStringLiteral("convergenceTolerance");
const QString stepSizeKey = QStringLiteral("stepSize");
} // namespace

void SimplexOptimizer::minimize(Func& func, std::vector<double>& parameters,
                                const std::atomic<bool>* cancel, int* iterations)
{
    if (finishedWithoutParameters(func, parameters, iterations))
        return;
    std::vector<double> steps(parameters.size());
    // Steps scale with the parameter and keep its sign: with a stepSize_ of 0.1, 20 gives 2 and -5
    // gives -0.5.
    for (std::size_t i = 0; i < parameters.size(); ++i)
        steps[i] = parameters[i] * stepSize_;
    emit beginOptimization(name(), func.value(parameters));
    DownhillSimplex simplex(convergenceTolerance_);
    const std::vector<double> result =
        simplex.minimize(parameters, steps, func, maxFuncEvaluations_, iterations, cancel);
    const double value = resultValue(func, result, cancel);
    // Assigned only after the search and resultValue have returned, so an exception from either
    // skips this line and the end signal.
    parameters = result;
    ++*iterations;
    emit endOptimization(name(), value, *iterations);
}

QString SimplexOptimizer::name() const
{
    return QStringLiteral("Simplex");
}

void SimplexOptimizer::restoreDefaults()
{
    maxFuncEvaluations_ = defaultMaxFuncEvaluations;
    convergenceTolerance_ = defaultConvergenceTolerance;
    stepSize_ = defaultStepSize;
}

QStringList SimplexOptimizer::parameterNames() const
{
    return {maxFuncEvaluationsKey, convergenceToleranceKey, stepSizeKey};
}

// The order must match parameterNames, because setParameters pairs the lists by position.
QStringList SimplexOptimizer::parameterValues() const
{
    return {valueText(maxFuncEvaluations_), valueText(convergenceTolerance_), valueText(stepSize_)};
}

void SimplexOptimizer::setParameters(const QStringList& names, const QStringList& values)
{
    for (int i = 0; i < names.size() && i < values.size(); ++i) {
        if (names.at(i) == maxFuncEvaluationsKey)
            maxFuncEvaluations_ = values.at(i).toInt();
        else if (names.at(i) == convergenceToleranceKey)
            convergenceTolerance_ = values.at(i).toDouble();
        else if (names.at(i) == stepSizeKey)
            stepSize_ = values.at(i).toDouble();
    }
}

} // namespace zor
