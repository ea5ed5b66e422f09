#pragma once

#include "numerics/optimize/OptimizerI.h"

namespace zor {

// Optimizer type 2: Powell's direction-set method with bracketing and Brent's method along each
// direction. The count it reports is the number of iterations completed plus one. Reaching the
// cap throws NR3::NRError {"Maximum number of iterations exceeded", 0} and leaves the
// parameters at their start value.
class DirectionSetOptimizer : public OptimizerI {
    Q_OBJECT

public:
    static constexpr int typeId = 2;
    static constexpr int defaultMaxIterations = 200;
    static constexpr double defaultFuncTolerance = 1e-8;

    DirectionSetOptimizer() = default;

    void minimize(Func& func, std::vector<double>& parameters, const std::atomic<bool>* cancel,
                  int* iterations) override;
    QString name() const override;
    int type() const override { return typeId; }
    void restoreDefaults() override;
    QStringList parameterNames() const override;
    QStringList parameterValues() const override;
    void setParameters(const QStringList& names, const QStringList& values) override;

    int maxIterations() const { return maxIterations_; }
    double funcTolerance() const { return funcTolerance_; }

private:
    int maxIterations_ = defaultMaxIterations;
    double funcTolerance_ = defaultFuncTolerance;
};

} // namespace zor
