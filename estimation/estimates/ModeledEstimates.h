#pragma once

#include "estimation/estimates/Estimates.h"
#include "numerics/statistics/Matrix.h"

#include <vector>

namespace sorel {

class ParameterMap;

// Estimates of a maximum-likelihood fit, read like every other estimate set: survival, capture
// and lambda of each release row are the parameter map's values at the fitted parameters;
// variances and covariances follow by the delta method from the parameter covariance (0.0 when
// the fit computed none, and for a fixed cell). Modeled estimates are not broken down by bin.
// Reaches run 1 .. reachCount - 1; in the covariances reach reachCount stands for the row's
// lambda. A cell outside the rows and reaches answers -1.0.
//
// The map, the parameters and the covariance are referenced, not owned: they must outlive the
// estimates and stay unchanged while the estimates are read.
class ModeledEstimates : public Estimates {
public:
    double survival(int release, int reach) const override;
    double survivalVariance(int release, int reach) const override;
    double survivalCovariance(int release1, int reach1, int release2, int reach2) const override;
    // True here; the single-release design asks the map.
    bool survivalEquated() const override;
    // The equate grid shared parameters across releases (constraints do not count).
    bool hasCommonParameters() const override;
    bool correctionComplete() const override;
    double designSurvival() const override;
    double designSurvivalVariance() const override;
    // The number of fitted parameters.
    int parameterCount() const override;
    double logLikelihood() const override;
    double binSurvival(int release, int bin, int reach) const override;
    double binSurvivalVariance(int release, int bin, int reach) const override;
    double binCapture(int release, int bin, int reach) const override;
    double capture(int release, int reach) const override;
    double binCaptureVariance(int release, int bin, int reach) const override;
    double captureVariance(int release, int reach) const override;
    double binLambda(int release, int bin) const override;
    double lambda(int release) const override;
    double binLambdaVariance(int release, int bin) const override;
    double lambdaVariance(int release) const override;
    int binCount(int release) const override;

    const ParameterMap& parameterMap() const { return map_; }
    // The last reach of a release row: reachCount - 1 unless a design's row is shorter.
    virtual int lastReach(int release) const;

protected:
    // covariance: n x n for n parameters, or null when the fit computed none.
    ModeledEstimates(bool correctionComplete, const ParameterMap& map,
                     const std::vector<double>& parameters, double logLikelihood,
                     const zor::Matrix<double>* covariance);

    bool isReach(int release, int reach) const;
    bool isRelease(int release) const;

    // Covariance of parameters a and b; 0.0 without a covariance or for a fixed cell.
    double parameterCovariance(int a, int b) const;
    // Variance of the survival of a valid cell.
    double survivalVarianceOf(int release, int reach) const;

private:
    // The parameter of a survival cell (reach reachCount: the lambda) and the derivative of the
    // cell's value by it; false outside the map.
    bool survivalParameter(int release, int reach, int& parameter, double& derivative) const;

    bool correctionComplete_;
    const ParameterMap& map_;
    const std::vector<double>& parameters_;
    double logLikelihood_;
    const zor::Matrix<double>* covariance_;
};

} // namespace sorel
