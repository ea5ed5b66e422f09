#pragma once

#include "numerics/optimize/OptimizerI.h"

namespace zor {

// Optimizer type 1: variable metric (BFGS update of the inverse Hessian) with a backtracking
// line search, on the objective's own gradient. The count it reports is the number of
// iterations started. Reaching the cap throws NR3::NRError {"too many iterations in dfpmin", 1};
// a direction that does not descend throws {"Roundoff problem in lnsrch.", 1}.
class QuasiNewtonOptimizer : public OptimizerI {
    Q_OBJECT

public:
    static constexpr int typeId = 1;
    static constexpr int defaultMaxIterations = 200;
    static constexpr double defaultGradConv = 1e-8;

    QuasiNewtonOptimizer() = default;

    void minimize(Func& func, std::vector<double>& parameters, const std::atomic<bool>* cancel,
                  int* iterations) override;
    QString name() const override;
    int type() const override { return typeId; }
    void restoreDefaults() override;
    QStringList parameterNames() const override;
    QStringList parameterValues() const override;
    void setParameters(const QStringList& names, const QStringList& values) override;

    int maxIterations() const { return maxIterations_; }
    double gradConv() const { return gradConv_; }

private:
    int maxIterations_ = defaultMaxIterations;
    double gradConv_ = defaultGradConv;
};

} // namespace zor
