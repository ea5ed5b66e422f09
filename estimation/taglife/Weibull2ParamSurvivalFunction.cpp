/*
 * Supplies the two-parameter kind of the Weibull curve: its names, copying, start values and the
 * likelihood that the base class fits, with shape first and scale second throughout.
 */
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"

#include "estimation/taglife/WeibullNegLogLikelihood.h"

namespace sorel {

Weibull2ParamSurvivalFunction::Weibull2ParamSurvivalFunction(int truncationCount)
    : WeibullSurvivalFunction(truncationCount)
{
}

QString Weibull2ParamSurvivalFunction::name() const
{
    return QStringLiteral("Weibull2");
}

QStringList Weibull2ParamSurvivalFunction::parameterNames() const
{
    return {QStringLiteral("shape"), QStringLiteral("scale")};
}

std::unique_ptr<SurvivalFunction> Weibull2ParamSurvivalFunction::clone() const
{
    return std::make_unique<Weibull2ParamSurvivalFunction>(*this);
}

void Weibull2ParamSurvivalFunction::startValues(std::vector<double>& parameters,
                                                const QVector<double>& times) const
{
    // Sizing comes first: the plot writes shape and scale through references to these two
    // elements, which must exist by then.
    parameters.resize(2);
    probabilityPlotStart(times, parameters[0], parameters[1]);
}

std::unique_ptr<WeibullNegLogLikelihood>
Weibull2ParamSurvivalFunction::createNegLogLikelihood(const QVector<double>& times,
                                                      int truncationCount) const
{
    return std::make_unique<Weibull2ParamNegLogLikelihood>(times, truncationCount);
}

} // namespace sorel
