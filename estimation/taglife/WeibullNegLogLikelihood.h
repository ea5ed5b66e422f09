#pragma once

#include "numerics/optimize/Func.h"

#include <QVector>

#include <vector>

namespace sorel {

// Minus the log-likelihood of a Weibull curve (shape a, scale b, displacement g) over a sample
// of failure times, the truncated tags counting as still working at the truncation time. The
// kinds differ in where the displacement comes from.
class WeibullNegLogLikelihood : public zor::Func {
public:
    // Copies and sorts the times.
    WeibullNegLogLikelihood(const QVector<double>& times, int truncationCount);

    // The largest double when the value is not finite (a time at or below the displacement,
    // a shape or scale that is not positive).
    double value(const std::vector<double>& parameters) override;
    virtual double displacement(const std::vector<double>& parameters) const = 0;

    // The largest time fitted as a failure when some are truncated, else 0.
    double truncationTime() const { return truncationTime_; }

private:
    QVector<double> times_;
    int truncationCount_;
    double truncationTime_ = 0.0;
};

// Parameters shape, scale, displacement.
class Weibull3ParamNegLogLikelihood : public WeibullNegLogLikelihood {
public:
    using WeibullNegLogLikelihood::WeibullNegLogLikelihood;
    double displacement(const std::vector<double>& parameters) const override
    {
        return parameters[2];
    }
};

// Parameters shape, scale; no displacement.
class Weibull2ParamNegLogLikelihood : public WeibullNegLogLikelihood {
public:
    using WeibullNegLogLikelihood::WeibullNegLogLikelihood;
    double displacement(const std::vector<double>&) const override { return 0.0; }
};

} // namespace sorel
