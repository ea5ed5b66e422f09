/*
 * Adapts FletchMinimizer to the optimizer interface: each run copies the settings into the core
 * and is framed by the begin and end signals, and one set of key names serves both writing and
 * reading the settings.
 */
#include "numerics/optimize/FletchOptimizer.h"

#include "numerics/optimize/Func.h"

namespace zor {

namespace {
const QString maxIterationsKey = QStringLiteral("maxIterations");
const QString stepSizeKey = QStringLiteral("stepSize");
const QString precisionKey = QStringLiteral("precision");
} // namespace

void FletchOptimizer::minimize(Func& func, std::vector<double>& parameters,
                               const std::atomic<bool>* cancel, int* iterations)
{
    // Such a run emits both signals itself, and the core is never given an empty vector.
    if (finishedWithoutParameters(func, parameters, iterations))
        return;
    core_.maxIterations = maxIterations_;
    core_.stepSize = stepSize_;
    core_.precision = precision_;
    emit beginOptimization(name(), func.value(parameters));
    core_.minimize(func, parameters, cancel, iterations);
    // The core's return code is not consulted, so capped and cancelled runs come through here too.
    // An unusable result throws before the end signal.
    const double value = resultValue(func, parameters, cancel);
    emit endOptimization(name(), value, *iterations);
}

QString FletchOptimizer::name() const
{
    return QStringLiteral("Fletch");
}

void FletchOptimizer::restoreDefaults()
{
    maxIterations_ = defaultMaxIterations;
    stepSize_ = defaultStepSize;
    precision_ = defaultPrecision;
}

QStringList FletchOptimizer::parameterNames() const
{
    return {maxIterationsKey, stepSizeKey, precisionKey};
}

QStringList FletchOptimizer::parameterValues() const
{
    // Must keep the order of parameterNames, because toString pairs the two lists by index.
    return {valueText(maxIterations_), valueText(stepSize_), valueText(precision_)};
}

void FletchOptimizer::setParameters(const QStringList& names, const QStringList& values)
{
    // Zeros are stored as given: a stepSize of 0 makes the next run throw, and a maxIterations of
    // 0 ends it at its start point.
    for (int i = 0; i < names.size() && i < values.size(); ++i) {
        if (names.at(i) == maxIterationsKey)
            maxIterations_ = values.at(i).toInt();
        else if (names.at(i) == stepSizeKey)
            stepSize_ = values.at(i).toDouble();
        else if (names.at(i) == precisionKey)
            precision_ = values.at(i).toDouble();
    }
}

} // namespace zor
