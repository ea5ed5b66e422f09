/*
 * Answers capture and lambda queries by fetching a bin's or a release's record from the owned
 * table and passing it to the cjsRecord readers, which give -1.0 for a null record. The
 * constructor leaves the release and reach counts at 0, so a derived set has to fill them in.
 */
#include "estimation/estimates/ClosedFormEstimates.h"

#include "estimation/estimates/CjsRecord.h"

namespace sorel {

ClosedFormEstimates::ClosedFormEstimates(std::unique_ptr<SorelCjsEstimatesI> cjs)
    : cjs_(std::move(cjs))
{
}

ClosedFormEstimates::~ClosedFormEstimates() = default;

bool ClosedFormEstimates::survivalEquated() const
{
    return true;
}

bool ClosedFormEstimates::hasCommonParameters() const
{
    return false;
}

double ClosedFormEstimates::binCapture(int release, int bin, int reach) const
{
    return cjsRecord::detection(cjs_->bin(release, bin), reach);
}

double ClosedFormEstimates::capture(int release, int reach) const
{
    return cjsRecord::detection(cjs_->release(release), reach);
}

double ClosedFormEstimates::binCaptureVariance(int release, int bin, int reach) const
{
    // A variance is the diagonal cell of the detection covariance table, hence the same reach
    // twice: reach 2 reads cell (2, 2).
    return cjsRecord::detectionCovariance(cjs_->bin(release, bin), reach, reach);
}

double ClosedFormEstimates::captureVariance(int release, int reach) const
{
    return cjsRecord::detectionCovariance(cjs_->release(release), reach, reach);
}

double ClosedFormEstimates::binLambda(int release, int bin) const
{
    // Lambda has its own field in the record, so no reach is passed.
    return cjsRecord::lambda(cjs_->bin(release, bin));
}

double ClosedFormEstimates::lambda(int release) const
{
    return cjsRecord::lambda(cjs_->release(release));
}

double ClosedFormEstimates::binLambdaVariance(int release, int bin) const
{
    return cjsRecord::lambdaVariance(cjs_->bin(release, bin));
}

double ClosedFormEstimates::lambdaVariance(int release) const
{
    return cjsRecord::lambdaVariance(cjs_->release(release));
}

int ClosedFormEstimates::binCount(int release) const
{
    return cjs_->binCount(release);
}

} // namespace sorel
