#pragma once

#include "estimation/taglife/SurvivalFunction.h"
#include "numerics/statistics/SpecialFunctions.h"

namespace sorel {

// The vitality tag-life curve with parameters r, s, k and u: wear-out failures from a
// diffusion of vitality reaching zero, plus accidental failures at rate k.
class VitalitySurvivalFunction : public SurvivalFunction {
public:
    explicit VitalitySurvivalFunction(int truncationCount);

    QString name() const override;
    QStringList parameterNames() const override;
    QVector<double> parameters() const override;
    QVector<double> parameterVariances() const override;
    // The 4 x 4 matrix made with the curve; no fit writes it.
    zor::Matrix<double> covariance() const override;
    std::unique_ptr<SurvivalFunction> clone() const override;
    double value(double t) const override;
    // How many times go side by side.
    static constexpr int MaxValuesAtOnce = ErfcLanes / 2;
    // The values of value() bit for bit, MaxValuesAtOnce times at a time: their normal
    // probabilities are evaluated side by side, in about the time of one.
    void values(const double* t, double* s, int count) const override;
    void fitAndStore(const QVector<double>& times) override;
    bool fit(const QVector<double>& times) override;
    void restore() override;
    // The mean of the fitted curve over [0, largest failure time], from 1000 intervals.
    double meanTagLife() const override { return meanTagLife_; }
    double meanTagLifeStandardError() const override { return 0.0; }
    double logLikelihood() const override { return current_.logLikelihood; }

    // Sets the curve's parameters; a negative k counts as 0.
    void setParameters(double r, double s, double k, double u);
    // The covariance of the last fit that computed one.
    const zor::Matrix<double>& fitCovariance() const { return covarianceMatrix_; }

private:
    struct Fit {
        double r = 0.0;
        double s = 0.0;
        double k = 0.0;
        double u = 0.0;
        double variances[4] = {-1.0, -1.0, -1.0, -1.0};
        double logLikelihood = 0.0;
    };

    // The parts of S(t) that depend on the parameters alone, kept with them.
    struct Terms {
        double s2 = 0.0;
        double u2 = 0.0;
        double bShift = 0.0; // 2 u^2 r / s^2
        double h = 0.0;
        double expH = 0.0; // exp(h) while h is not above the largest exponent
    };

    void updateTerms();
    // values() of at most MaxValuesAtOnce times.
    void valuesSideBySide(const double* t, double* s, int count) const;
    // Fits and computes the covariance; ok null: a failed covariance step throws.
    void fitCore(const QVector<double>& times, bool* ok);
    void computeMeanTagLife(const QVector<double>& times);

    Fit current_;
    Terms terms_;
    double meanTagLife_ = 0.0;
    zor::Matrix<double> covariance_;
    zor::Matrix<double> covarianceMatrix_;
    Fit stored_;
    zor::Matrix<double> storedCovariance_;
    zor::Matrix<double> storedCovarianceMatrix_;
};

} // namespace sorel
