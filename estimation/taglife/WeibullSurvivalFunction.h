#pragma once

#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/WeibullFit.h"

#include <vector>

namespace sorel {

class WeibullNegLogLikelihood;

// The Weibull tag-life curves S(t) = exp(-((t - g) / b)^a) beyond the displacement g, 1 before
// it, fitted by maximum likelihood with the optimizer of the `optimizer` setting from a Weibull
// probability-plot start. The kinds differ in whether the displacement is a parameter.
class WeibullSurvivalFunction : public SurvivalFunction {
public:
    explicit WeibullSurvivalFunction(int truncationCount);

    QVector<double> parameters() const override;
    QVector<double> parameterVariances() const override;
    // An empty matrix; no fit writes it.
    zor::Matrix<double> covariance() const override { return covariance_; }
    double value(double t) const override;
    void fitAndStore(const QVector<double>& times) override;
    bool fit(const QVector<double>& times) override;
    // Puts back the parameters, their variances and the log-likelihood; the covariances, the
    // mean and its standard error are not kept.
    void restore() override;
    // b Gamma(1 + 1/a) + g and its delta-method standard error (-1 until computed).
    double meanTagLife() const override { return meanTagLife_; }
    double meanTagLifeStandardError() const override { return meanTagLifeStandardError_; }
    double logLikelihood() const override { return logLikelihood_; }

    virtual int parameterCount() const = 0;
    // Start values of a fit to the times, parameterCount of them.
    virtual void startValues(std::vector<double>& parameters,
                             const QVector<double>& times) const = 0;
    virtual std::unique_ptr<WeibullNegLogLikelihood>
    createNegLogLikelihood(const QVector<double>& times, int truncationCount) const = 0;
    virtual double displacement(const std::vector<double>& parameters) const = 0;
    virtual double displacementVariance(const zor::Matrix<double>& covariance) const = 0;
    virtual double shapeDisplacementCovariance(const zor::Matrix<double>& covariance) const = 0;
    virtual double scaleDisplacementCovariance(const zor::Matrix<double>& covariance) const = 0;

    const WeibullFit& currentFit() const { return current_; }
    // Sets the curve's shape, scale and displacement.
    void setParameters(double shape, double scale, double displacement);
    bool fitSucceeded() const { return fitSucceeded_; }
    // The largest time fitted as a failure (0 without truncation) and the number of times of
    // the last fit.
    double truncationTime() const { return truncationTime_; }
    double timeCount() const { return timeCount_; }

    // The probability-plot line through ln(-ln(1 - k / (N + 1))) against ln of the k-th
    // smallest time: shape = its slope, scale = exp(-intercept / slope).
    static void probabilityPlotStart(const QVector<double>& times, double& shape, double& scale);

private:
    void fitCore(const QVector<double>& times, bool* ok);

    WeibullFit current_;
    double meanTagLife_ = 0.0;
    double meanTagLifeStandardError_ = -1.0;
    WeibullFit stored_;
    double truncationTime_ = 0.0;
    double timeCount_ = 0.0;
    bool fitSucceeded_ = false;
    double logLikelihood_ = 0.0;
    double storedLogLikelihood_ = 0.0;
    zor::Matrix<double> covariance_;
};

} // namespace sorel
