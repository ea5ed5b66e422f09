#pragma once

#include "numerics/optimize/OptimizerI.h"

namespace zor {

// Optimizer type 3: the Nelder-Mead downhill simplex, started from steps proportional to the
// start point. The count it reports is the number of evaluations after the initial simplex,
// plus one. Reaching the evaluation cap throws NR3::NRError {"Maximum number of iterations
// exceeded", 0} and leaves the parameters at their start value.
class SimplexOptimizer : public OptimizerI {
    Q_OBJECT

public:
    static constexpr int typeId = 3;
    static constexpr int defaultMaxFuncEvaluations = 5000;
    static constexpr double defaultConvergenceTolerance = 1e-8;
    static constexpr double defaultStepSize = 0.1;

    SimplexOptimizer() = default;

    void minimize(Func& func, std::vector<double>& parameters, const std::atomic<bool>* cancel,
                  int* iterations) override;
    QString name() const override;
    int type() const override { return typeId; }
    void restoreDefaults() override;
    QStringList parameterNames() const override;
    QStringList parameterValues() const override;
    void setParameters(const QStringList& names, const QStringList& values) override;

    int maxFuncEvaluations() const { return maxFuncEvaluations_; }
    double convergenceTolerance() const { return convergenceTolerance_; }
    double stepSize() const { return stepSize_; }

private:
    int maxFuncEvaluations_ = defaultMaxFuncEvaluations;
    double convergenceTolerance_ = defaultConvergenceTolerance;
    double stepSize_ = defaultStepSize;
};

} // namespace zor
