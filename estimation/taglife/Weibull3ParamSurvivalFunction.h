#pragma once

#include "estimation/taglife/WeibullSurvivalFunction.h"

namespace sorel {

// The Weibull curve with shape, scale and displacement (the time before which no tag fails).
class Weibull3ParamSurvivalFunction : public WeibullSurvivalFunction {
public:
    explicit Weibull3ParamSurvivalFunction(int truncationCount);

    QString name() const override;
    QStringList parameterNames() const override;
    std::unique_ptr<SurvivalFunction> clone() const override;

    int parameterCount() const override { return 3; }
    // Displacement g = b0 Gamma(1 + 1/a0) - mean from the probability-plot start (a0, b0) of
    // the times, held below the smallest time (half of it when g would reach it); shape and
    // scale from the probability plot of the times reduced by g. times must not be empty.
    void startValues(std::vector<double>& parameters, const QVector<double>& times) const override;
    std::unique_ptr<WeibullNegLogLikelihood>
    createNegLogLikelihood(const QVector<double>& times, int truncationCount) const override;
    double displacement(const std::vector<double>& parameters) const override
    {
        return parameters[2];
    }
    double displacementVariance(const zor::Matrix<double>& covariance) const override
    {
        return covariance(2, 2);
    }
    double shapeDisplacementCovariance(const zor::Matrix<double>& covariance) const override
    {
        return covariance(0, 2);
    }
    double scaleDisplacementCovariance(const zor::Matrix<double>& covariance) const override
    {
        return covariance(1, 2);
    }
};

} // namespace sorel
