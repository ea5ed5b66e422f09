#pragma once

#include "estimation/taglife/SurvivalFunction.h"

namespace sorel {

// The empirical tag-life curve: the share of the fitted failure times at or above t. It has no
// parameters; the truncation count is not used.
class NonParametricSurvivalFunction : public SurvivalFunction {
public:
    explicit NonParametricSurvivalFunction(int truncationCount);

    QString name() const override;
    QStringList parameterNames() const override { return {}; }
    QVector<double> parameters() const override { return {}; }
    QVector<double> parameterVariances() const override { return {}; }
    zor::Matrix<double> covariance() const override { return {}; }
    std::unique_ptr<SurvivalFunction> clone() const override;
    // 1 - i/n, i the first sorted index with t <= x_i; 0 beyond the largest time; -1 (not
    // available) before any fit.
    double value(double t) const override;
    void fitAndStore(const QVector<double>& times) override;
    bool fit(const QVector<double>& times) override;
    void restore() override {}
    // The sample mean of the times and its standard error sqrt(variance / n).
    double meanTagLife() const override { return meanTagLife_; }
    double meanTagLifeStandardError() const override { return meanTagLifeStandardError_; }
    double logLikelihood() const override { return 0.0; }

private:
    QVector<double> times_;
    double meanTagLife_ = 0.0;
    double meanTagLifeStandardError_ = 0.0;
};

} // namespace sorel
