#pragma once

namespace sorel {

// Kinds of fitted tag-life curve; SorelSettings::tagLifeCurveName names them.
enum TagLifeCurveType : int {
    NoCurve = 0,
    NonParametricCurve = 1,
    Weibull2Curve = 2,
    Weibull3Curve = 3,
    VitalityCurve = 4
};

} // namespace sorel
