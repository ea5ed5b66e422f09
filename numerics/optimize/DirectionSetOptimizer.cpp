/*
 * Adapts the Powell minimiser to the common optimizer interface. minimize brackets the run with a
 * begin and an end signal, each carrying a function value, and takes its tolerance and iteration
 * cap from members that can be read and set as text. A problem settled by
 * finishedWithoutParameters returns before either signal.
 */
#include "numerics/optimize/DirectionSetOptimizer.h"

#include "numerics/optimize/Func.h"
#include "numerics/optimize/Powell.h"

namespace zor {

namespace {
const QString maxIterationsKey = QStringLiteral("maxIterations");
const QString funcToleranceKey = QStringLiteral("funcTolerance");
} // namespace

void DirectionSetOptimizer::minimize(Func& func, std::vector<double>& parameters,
                                     const std::atomic<bool>* cancel, int* iterations)
{
    if (finishedWithoutParameters(func, parameters, iterations))
        return;
    Powell powell(func, funcTolerance_, maxIterations_);
    emit beginOptimization(name(), func.value(parameters));
    const std::vector<double> result = powell.minimizeFromIdentity(parameters, cancel);
    const double value = resultValue(func, result, cancel);
    // The caller's vector is overwritten only after the run and its final value have succeeded, so
    // an exception from either leaves it unchanged.
    parameters = result;
    *iterations = powell.iteration() + 1;
    emit endOptimization(name(), value, *iterations);
}

QString DirectionSetOptimizer::name() const
{
    return QStringLiteral("Direction Set (Powell's)");
}

void DirectionSetOptimizer::restoreDefaults()
{
    maxIterations_ = defaultMaxIterations;
    funcTolerance_ = defaultFuncTolerance;
}

QStringList DirectionSetOptimizer::parameterNames() const
{
    return {maxIterationsKey, funcToleranceKey};
}

QStringList DirectionSetOptimizer::parameterValues() const
{
    return {valueText(maxIterations_), valueText(funcTolerance_)};
}

void DirectionSetOptimizer::setParameters(const QStringList& names, const QStringList& values)
{
    // Names and values pair up by index; surplus entries and unknown names are ignored. Text that
    // is not a number becomes 0.
    for (int i = 0; i < names.size() && i < values.size(); ++i) {
        if (names.at(i) == maxIterationsKey)
            maxIterations_ = values.at(i).toInt();
        else if (names.at(i) == funcToleranceKey)
            funcTolerance_ = values.at(i).toDouble();
    }
}

} // namespace zor
