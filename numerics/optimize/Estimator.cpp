#include "numerics/optimize/Estimator.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"
#include "numerics/optimize/OptimizeErrorText.h"
#include "numerics/optimize/OptimizerI.h"

#include <cmath>

namespace zor {

namespace {
const QString reestimatingText =
    QStringLiteral("Re-estimating using previous estimates as seeds...");
} // namespace

Estimator::Estimator(OptimizerI& optimizer, double endingCriterion)
    : optimizer_(optimizer), endingCriterion_(endingCriterion)
{
    // Direct: the two are used on one thread, which may be a bootstrap worker without an event
    // loop.
    connect(&optimizer_, &OptimizerI::beginOptimization, this, &Estimator::onBeginOptimization,
            Qt::DirectConnection);
    connect(&optimizer_, &OptimizerI::endOptimization, this, &Estimator::onEndOptimization,
            Qt::DirectConnection);
}

void Estimator::estimate(Func& func, std::vector<double>& parameters,
                         const std::atomic<bool>* cancel)
{
    int count = 0;
    optimizer_.minimize(func, parameters, cancel, &count);
    if (isCanceled(cancel))
        return;
    double previous = func.value(parameters);
    emit statusMessage(reestimatingText);
    optimizer_.minimize(func, parameters, cancel, &count);
    if (isCanceled(cancel))
        return;
    // The loop has no natural end for an objective whose minimum keeps moving (or a
    // minimiser that keeps wandering), so the number of re-estimations is capped.
    for (int reestimations = 1;; ++reestimations) {
        const double current = func.value(parameters);
        if (!(std::fabs(current - previous) > endingCriterion_))
            return;
        if (reestimations >= maxReestimations)
            throw NR3::NRError(NR3::ErrorText::estimatesNotStable, 1);
        previous = current;
        emit statusMessage(reestimatingText);
        optimizer_.minimize(func, parameters, cancel, &count);
        if (isCanceled(cancel))
            return;
    }
}

void Estimator::onBeginOptimization(const QString& name, double value)
{
    emit statusMessage(name + QStringLiteral(", beginning function value: ") +
                       QString::number(value, 'g', 12));
}

void Estimator::onEndOptimization(const QString& name, double value, int iterations)
{
    emit statusMessage(name + QStringLiteral(", ending function value: ") +
                       QString::number(value, 'g', 12) +
                       QStringLiteral(", number of iterations: ") + QString::number(iterations));
}

} // namespace zor
