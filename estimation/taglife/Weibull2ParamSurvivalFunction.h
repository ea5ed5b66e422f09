/*
 * Declares the Weibull curve whose fit has two parameters, answering the base class's questions
 * about the displacement with constants.
 */
#pragma once

#include "estimation/taglife/WeibullSurvivalFunction.h"

namespace sorel {

// The Weibull curve with shape and scale; the displacement stays 0.
class Weibull2ParamSurvivalFunction : public WeibullSurvivalFunction {
public:
    explicit Weibull2ParamSurvivalFunction(int truncationCount);

    QString name() const override;
    QStringList parameterNames() const override;
    std::unique_ptr<SurvivalFunction> clone() const override;

    // The base class sizes the start vector and the covariance matrix by this and cuts its
    // parameter lists to it.
    int parameterCount() const override { return 2; }
    // The probability-plot start.
    void startValues(std::vector<double>& parameters, const QVector<double>& times) const override;
    std::unique_ptr<WeibullNegLogLikelihood>
    createNegLogLikelihood(const QVector<double>& times, int truncationCount) const override;
    // This and the three below give 0 without reading their argument: a 2 x 2 covariance has no
    // displacement row.
    double displacement(const std::vector<double>&) const override { return 0.0; }
    double displacementVariance(const zor::Matrix<double>&) const override { return 0.0; }
    double shapeDisplacementCovariance(const zor::Matrix<double>&) const override { return 0.0; }
    double scaleDisplacementCovariance(const zor::Matrix<double>&) const override { return 0.0; }
};

} // namespace sorel
