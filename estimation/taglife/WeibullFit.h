#pragma once

namespace sorel {

// The parameters of a Weibull tag-life curve with their variances and covariances, as a fit
// leaves them; -1 for what was not computed.
struct WeibullFit {
    double shape = 0.0;
    double scale = 0.0;
    double displacement = 0.0;
    double shapeVariance = -1.0;
    double scaleVariance = -1.0;
    double displacementVariance = -1.0;
    double shapeScaleCovariance = -1.0;
    double shapeDisplacementCovariance = -1.0;
    double scaleDisplacementCovariance = 0.0;
};

} // namespace sorel
