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
    // Puts back the sample of the last fitAndStore, so a bootstrap's refits on resamples do not
    // leave the curve at the last resample.
    void restore() override;
    // The sample mean of the times and its standard error sqrt(variance / n).
    double meanTagLife() const override { return sample_.meanTagLife; }
    double meanTagLifeStandardError() const override { return sample_.meanTagLifeStandardError; }
    double logLikelihood() const override { return 0.0; }

private:
    struct Sample {
        QVector<double> times;
        double meanTagLife = 0.0;
        double meanTagLifeStandardError = 0.0;
    };

    Sample sample_;
    Sample stored_;
    bool haveStored_ = false;
};

} // namespace sorel
