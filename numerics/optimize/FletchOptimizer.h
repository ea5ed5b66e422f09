#pragma once

#include "numerics/optimize/FletchMinimizer.h"
#include "numerics/optimize/OptimizerI.h"

namespace zor {

// Optimizer type 0, the default: Fletcher's derivative-free quasi-Newton method. The count it
// reports is the iteration count over both gradient phases. Reaching a cap ends the run
// normally with the best point so far.
class FletchOptimizer : public OptimizerI {
    Q_OBJECT

public:
    static constexpr int typeId = 0;
    static constexpr int defaultMaxIterations = 200;
    static constexpr double defaultStepSize = 1e-6;
    static constexpr double defaultPrecision = 1e-6;

    FletchOptimizer() = default;

    void minimize(Func& func, std::vector<double>& parameters, const std::atomic<bool>* cancel,
                  int* iterations) override;
    QString name() const override;
    int type() const override { return typeId; }
    void restoreDefaults() override;
    QStringList parameterNames() const override;
    QStringList parameterValues() const override;
    void setParameters(const QStringList& names, const QStringList& values) override;

    int maxIterations() const { return maxIterations_; }
    double stepSize() const { return stepSize_; }
    double precision() const { return precision_; }

private:
    int maxIterations_ = defaultMaxIterations;
    double stepSize_ = defaultStepSize;
    double precision_ = defaultPrecision;
    FletchMinimizer core_;
};

} // namespace zor
