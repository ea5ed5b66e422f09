/*
 * Answers queries from a fitted parameter vector: the map turns a release and reach into a value
 * or a parameter index, and the index selects entries of the covariance matrix. Survival variances
 * are also scaled by the derivative of the cell's value. Range checks come first, because past
 * them an index without a covariance entry gives 0.0 and not -1.0.
 */
#include "estimation/estimates/ModeledEstimates.h"

#include "estimation/likelihood/ParameterMap.h"

namespace sorel {

ModeledEstimates::ModeledEstimates(bool correctionComplete, const ParameterMap& map,
                                   const std::vector<double>& parameters, double logLikelihood,
                                   const zor::Matrix<double>* covariance)
    : correctionComplete_(correctionComplete), map_(map), parameters_(parameters),
      logLikelihood_(logLikelihood), covariance_(covariance)
{
    releaseCount_ = map.groupCount();
    reachCount_ = map.occasionCount();
    // Lets callers tell a variance of 0.0 that means "no matrix" from one that belongs to a fixed
    // cell.
    varianceUnavailable_ = covariance == nullptr;
}

int ModeledEstimates::lastReach(int) const
{
    // isReach takes its upper limit from here, so an override for a shorter row also narrows
    // survival, capture and their variances.
    return reachCount_ - 1;
}

bool ModeledEstimates::isRelease(int release) const
{
    return release >= 0 && release < releaseCount_;
}

bool ModeledEstimates::isReach(int release, int reach) const
{
    return isRelease(release) && reach >= 1 && reach <= lastReach(release);
}

double ModeledEstimates::parameterCovariance(int a, int b) const
{
    // A fixed cell arrives as a negative index and so contributes no variance.
    if (!covariance_ || a < 0 || b < 0 || a >= covariance_->rows || b >= covariance_->cols)
        return 0.0;
    return (*covariance_)(a, b);
}

bool ModeledEstimates::survivalParameter(int release, int reach, int& parameter,
                                         double& derivative) const
{
    derivative = 1.0;
    // Tested before isReach, which would reject this reach. With reachCount 4, reaches 1 to 3 are
    // survivals and 4 is lambda, even in a row whose lastReach is smaller.
    if (isRelease(release) && reach == reachCount_) {
        parameter = map_.lambdaIndex(release);
        return true;
    }
    if (!isReach(release, reach))
        return false;
    parameter = map_.survivalIndex(release, reach);
    // For a logistic cell the parameter is on the logit scale, and the derivative of s by it is
    // s(1 - s). At s = 0.9 that is 0.09, so a parameter variance of 0.25 becomes 0.0081 * 0.25 =
    // 0.002025, a standard error of 0.045. A fixed cell keeps derivative 1.0, which has no effect
    // as its covariance is 0.0.
    if (parameter >= 0 && map_.isLogisticSurvival(release, reach)) {
        const double s = survival(release, reach);
        derivative = s * (1.0 - s);
    }
    return true;
}

double ModeledEstimates::survival(int release, int reach) const
{
    return isReach(release, reach) ? map_.survival(release, reach, parameters_) : NotAvailable;
}

double ModeledEstimates::survivalVarianceOf(int release, int reach) const
{
    int a = -1;
    double d = 1.0;
    // The result is not checked: for an invalid cell a stays -1 and the variance comes out as 0.0.
    // Callers that need -1.0 must test isReach first, as survivalVariance does.
    survivalParameter(release, reach, a, d);
    return d * d * parameterCovariance(a, a);
}

double ModeledEstimates::survivalVariance(int release, int reach) const
{
    return isReach(release, reach) ? survivalVarianceOf(release, reach) : NotAvailable;
}

double ModeledEstimates::survivalCovariance(int release1, int reach1, int release2,
                                            int reach2) const
{
    int a = -1;
    int b = -1;
    double d1 = 1.0;
    double d2 = 1.0;
    // Either cell may be a lambda here, unlike in survivalVariance, which accepts survival reaches
    // only.
    if (!survivalParameter(release1, reach1, a, d1) || !survivalParameter(release2, reach2, b, d2))
        return NotAvailable;
    return d1 * d2 * parameterCovariance(a, b);
}

bool ModeledEstimates::survivalEquated() const
{
    return true;
}

bool ModeledEstimates::hasCommonParameters() const
{
    // A shared-from reach equal to reachCount_ counts as no sharing, since it lies past the last
    // survival reach.
    return map_.survivalSharedFrom() != reachCount_ || map_.captureSharedFrom() != reachCount_ ||
           map_.lambdaShared();
}

bool ModeledEstimates::correctionComplete() const
{
    return correctionComplete_;
}

double ModeledEstimates::designSurvival() const
{
    return NotAvailable;
}

double ModeledEstimates::designSurvivalVariance() const
{
    return NotAvailable;
}

int ModeledEstimates::parameterCount() const
{
    return static_cast<int>(parameters_.size());
}

double ModeledEstimates::logLikelihood() const
{
    return logLikelihood_;
}

double ModeledEstimates::binSurvival(int, int, int) const
{
    return NotAvailable;
}

double ModeledEstimates::binSurvivalVariance(int, int, int) const
{
    return NotAvailable;
}

double ModeledEstimates::binCapture(int, int, int) const
{
    return NotAvailable;
}

double ModeledEstimates::capture(int release, int reach) const
{
    return isReach(release, reach) ? map_.capture(release, reach, parameters_) : NotAvailable;
}

double ModeledEstimates::binCaptureVariance(int, int, int) const
{
    return NotAvailable;
}

double ModeledEstimates::captureVariance(int release, int reach) const
{
    if (!isReach(release, reach))
        return NotAvailable;
    // Capture needs no derivative factor: the variance is the parameter's own diagonal entry, or
    // 0.0 for a negative index.
    const int a = map_.captureIndex(release, reach);
    return parameterCovariance(a, a);
}

double ModeledEstimates::binLambda(int, int) const
{
    return NotAvailable;
}

double ModeledEstimates::lambda(int release) const
{
    return isRelease(release) ? map_.lambda(release, parameters_) : NotAvailable;
}

double ModeledEstimates::binLambdaVariance(int, int) const
{
    return NotAvailable;
}

double ModeledEstimates::lambdaVariance(int release) const
{
    if (!isRelease(release))
        return NotAvailable;
    const int a = map_.lambdaIndex(release);
    return parameterCovariance(a, a);
}

int ModeledEstimates::binCount(int) const
{
    // Consistent with the bin queries, which answer -1.0: a loop over the bins does nothing.
    return 0;
}

} // namespace sorel
