/*
 * Supplies the three-parameter kind of the Weibull curve, in the order shape, scale, displacement.
 * The start values take two probability plots: one of the raw times, used to choose a
 * displacement, and one of the times reduced by it, which gives the shape and scale the fit starts
 * from.
 */
#include "estimation/taglife/Weibull3ParamSurvivalFunction.h"

#include "estimation/taglife/WeibullNegLogLikelihood.h"
#include "numerics/statistics/SampleStatistics.h"
#include "numerics/statistics/SpecialFunctions.h"

#include <algorithm>
#include <cmath>

namespace sorel {

Weibull3ParamSurvivalFunction::Weibull3ParamSurvivalFunction(int truncationCount)
    : WeibullSurvivalFunction(truncationCount)
{
}

QString Weibull3ParamSurvivalFunction::name() const
{
    return QStringLiteral("Weibull3");
}

QStringList Weibull3ParamSurvivalFunction::parameterNames() const
{
    return {QStringLiteral("shape"), QStringLiteral("scale"), QStringLiteral("displacement")};
}

std::unique_ptr<SurvivalFunction> Weibull3ParamSurvivalFunction::clone() const
{
    return std::make_unique<Weibull3ParamSurvivalFunction>(*this);
}

void Weibull3ParamSurvivalFunction::startValues(std::vector<double>& parameters,
                                                const QVector<double>& times) const
{
    const double mean = zor::meanAndVariance(times).first;
    double shape = 0.0;
    double scale = 0.0;
    probabilityPlotStart(times, shape, scale);
    double g = scale * std::exp(gammln(1.0 + 1.0 / shape)) - mean;
    // A skewed sample can put g at or above its smallest time, where the reduced times have no
    // logarithm; the start then takes half the smallest (positive) time.
    const double smallest = *std::min_element(times.begin(), times.end());
    // Written as a negation so that a NaN g is replaced too. With a smallest time of 10 and g =
    // 12, g becomes 10 - 5 = 5 and the smallest reduced time is 5.
    if (!(g < smallest))
        g = smallest - 0.5 * std::fabs(smallest);
    // Reduced in a copy, since times is the caller's sample.
    QVector<double> reduced = times;
    for (double& time : reduced)
        time -= g;
    parameters.resize(3);
    probabilityPlotStart(reduced, parameters[0], parameters[1]);
    parameters[2] = g;
}

std::unique_ptr<WeibullNegLogLikelihood>
Weibull3ParamSurvivalFunction::createNegLogLikelihood(const QVector<double>& times,
                                                      int truncationCount) const
{
    return std::make_unique<Weibull3ParamNegLogLikelihood>(times, truncationCount);
}

} // namespace sorel
