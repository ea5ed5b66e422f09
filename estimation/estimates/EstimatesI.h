#pragma once

namespace sorel {

// The read interface of every set of survival estimates (closed-form, corrected, modeled).
// Releases and bins are indexed as the design's statistics; reaches run 1 .. reachCount - 1, and
// in the covariances reach reachCount stands for lambda. -1.0 means "not available".
class EstimatesI {
public:
    virtual ~EstimatesI() = default;

    virtual double survival(int release, int reach) const = 0;
    virtual double survivalVariance(int release, int reach) const = 0;
    virtual double survivalCovariance(int release1, int reach1, int release2, int reach2) const = 0;
    // Survival parameters equated across releases (a pooled survival exists).
    virtual bool survivalEquated() const = 0;
    // Parameters shared across release groups by the model (constraints do not count).
    virtual bool hasCommonParameters() const = 0;
    // The tag-life correction behind the estimates has a factor for every cell.
    virtual bool correctionComplete() const = 0;
    // Paired survival of the paired design, dam survival of the triple design.
    virtual double designSurvival() const = 0;
    virtual double designSurvivalVariance() const = 0;
    virtual double virtualReleaseSurvival() const = 0;
    virtual double virtualReleaseSurvivalVariance() const = 0;
    virtual double pooledSurvival(int reach) const = 0;
    virtual double pooledSurvivalVariance(int reach) const = 0;
    virtual int parameterCount() const = 0;
    virtual double logLikelihood() const = 0;
    virtual double binSurvival(int release, int bin, int reach) const = 0;
    virtual double binSurvivalVariance(int release, int bin, int reach) const = 0;
    virtual double binCapture(int release, int bin, int reach) const = 0;
    virtual double capture(int release, int reach) const = 0;
    virtual double binCaptureVariance(int release, int bin, int reach) const = 0;
    virtual double captureVariance(int release, int reach) const = 0;
    virtual double binLambda(int release, int bin) const = 0;
    virtual double lambda(int release) const = 0;
    virtual double binLambdaVariance(int release, int bin) const = 0;
    virtual double lambdaVariance(int release) const = 0;
    virtual double binCumulativeSurvival(int release, int bin, int reach) const = 0;
    virtual double cumulativeSurvival(int release, int reach) const = 0;
    virtual double binCumulativeSurvivalVariance(int release, int bin, int reach) const = 0;
    virtual double cumulativeSurvivalVariance(int release, int reach) const = 0;
    virtual double pooledCumulativeSurvival(int reach) const = 0;
    virtual double pooledCumulativeSurvivalVariance(int reach) const = 0;
    virtual double binSurvivalCovariance(int release1, int bin1, int reach1, int release2, int bin2,
                                         int reach2) const = 0;
    virtual int binCount(int release) const = 0;
};

} // namespace sorel
