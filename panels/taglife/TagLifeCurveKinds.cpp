/*
 * Defines four concrete curves that differ in title, drawing style and the survival function they
 * create. The base class calls createSurvivalFunction during a fit and takes ownership of the
 * result. The vitality and Weibull kinds keep the base sampling of the fitted function, while the
 * non-parametric one draws the observed data instead.
 */
#include "panels/taglife/TagLifeCurveKinds.h"

#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"
#include "estimation/taglife/Weibull3ParamSurvivalFunction.h"

namespace sorel {

VitalityTagLifeCurve::VitalityTagLifeCurve() : TagLifeCurve(QStringLiteral("Vitality"))
{
    setStyle(Lines);
}

SurvivalFunction* VitalityTagLifeCurve::createSurvivalFunction(int truncation) const
{
    return new VitalitySurvivalFunction(truncation);
}

Weibull3ParamTagLifeCurve::Weibull3ParamTagLifeCurve()
    : TagLifeCurve(QStringLiteral("Weibull 3-Parameter"))
{
    setStyle(Lines);
}

SurvivalFunction* Weibull3ParamTagLifeCurve::createSurvivalFunction(int truncation) const
{
    return new Weibull3ParamSurvivalFunction(truncation);
}

Weibull2ParamTagLifeCurve::Weibull2ParamTagLifeCurve()
    : TagLifeCurve(QStringLiteral("Weibull 2-Parameter"))
{
    setStyle(Lines);
}

SurvivalFunction* Weibull2ParamTagLifeCurve::createSurvivalFunction(int truncation) const
{
    return new Weibull2ParamSurvivalFunction(truncation);
}

NonParametricTagLifeCurve::NonParametricTagLifeCurve()
    : TagLifeCurve(QStringLiteral("Non-Parametric"))
{
    setStyle(Steps);
}

SurvivalFunction* NonParametricTagLifeCurve::createSurvivalFunction(int truncation) const
{
    return new NonParametricSurvivalFunction(truncation);
}

void NonParametricTagLifeCurve::computeSamples(const QVector<double>& times,
                                               const QVector<double>& percents, int)
{
    QVector<double> x = times;
    QVector<double> y = percents;
    // The series are paired by index, so they need equal lengths before a point is put in front of
    // both.
    y.resize(x.size());
    // Times 5, 8, 9 with percentages 75, 50, 25 become 0, 5, 8, 9 with 100, 75, 50, 25; a first
    // time of 0 already supplies the start.
    if (!x.isEmpty() && x.first() != 0) {
        x.prepend(0);
        y.prepend(100);
    }
    setSamples(x, y);
}

} // namespace sorel
