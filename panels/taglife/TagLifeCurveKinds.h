#pragma once

#include "panels/taglife/TagLifeCurve.h"

namespace sorel {

// The four kinds of fitted tag-life curve, one per TagLifeCurveType from 1 to 4.

class VitalityTagLifeCurve : public TagLifeCurve {
public:
    VitalityTagLifeCurve();
    SurvivalFunction* createSurvivalFunction(int truncation) const override;
};

class Weibull3ParamTagLifeCurve : public TagLifeCurve {
public:
    Weibull3ParamTagLifeCurve();
    SurvivalFunction* createSurvivalFunction(int truncation) const override;
};

class Weibull2ParamTagLifeCurve : public TagLifeCurve {
public:
    Weibull2ParamTagLifeCurve();
    SurvivalFunction* createSurvivalFunction(int truncation) const override;
};

// Drawn as steps through the observed percentages, from (0, 100) when the first failure is
// later than 0; the truncation only reaches the fitted function.
class NonParametricTagLifeCurve : public TagLifeCurve {
public:
    NonParametricTagLifeCurve();
    SurvivalFunction* createSurvivalFunction(int truncation) const override;
    void computeSamples(const QVector<double>& times, const QVector<double>& percents,
                        int truncation) override;
};

} // namespace sorel
