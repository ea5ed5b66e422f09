#pragma once

#include "numerics/optimize/Func.h"

#include <QVector>

#include <vector>

namespace sorel {

class VitalitySurvivalFunction;

// Minus the log-likelihood of the vitality curve over a sample of failure times: interval
// probabilities between successive sorted failure times, and the truncated tags as still
// working at the last failure time kept. Evaluating it sets the curve's parameters.
class VitalityNegLogLikelihood : public zor::Func {
public:
    // The curve is not owned and must outlive the likelihood.
    VitalityNegLogLikelihood(VitalitySurvivalFunction& curve, const QVector<double>& times,
                             int truncationCount);

    // Parameters r, s, k, u. The largest double when the value is not finite.
    double value(const std::vector<double>& parameters) override;
    // r = 1 / the middle sorted time, s = 0.1, k = 0.01, u = 0.1.
    void startValues(std::vector<double>& parameters) const;

private:
    VitalitySurvivalFunction& curve_;
    QVector<double> times_;
    int truncationCount_;
    int failures_;
    // The distinct times among the failures (a bootstrap sample holds many ties), and S at them
    // for the parameters last evaluated.
    std::vector<double> distinctTimes_;
    std::vector<double> distinctSurvival_;
};

} // namespace sorel
