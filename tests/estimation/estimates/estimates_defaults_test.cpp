/*
 * Checks what the Estimates base class answers for the figures a derived set leaves out.
 * BareEstimates overrides a small set of methods with constants, and the test reads the remaining
 * ones, mostly through EstimatesI. A change to a default in the base shows here without any study
 * or database.
 */
#include "estimation/estimates/Estimates.h"

#include <gtest/gtest.h>

namespace {

// An estimate set that answers only what every set must: the base supplies the rest.
class BareEstimates : public sorel::Estimates {
public:
    // Ordinary values unlike the -1 marker, so a default worked out from them would be noticed.
    double survival(int, int) const override { return 0.5; }
    double survivalVariance(int, int) const override { return 0.01; }
    bool survivalEquated() const override { return false; }
    bool hasCommonParameters() const override { return false; }
    bool correctionComplete() const override { return true; }
    double designSurvival() const override { return -1.0; }
    double designSurvivalVariance() const override { return -1.0; }
    double binSurvival(int, int, int) const override { return 0.5; }
    double binSurvivalVariance(int, int, int) const override { return 0.01; }
    double binCapture(int, int, int) const override { return 0.9; }
    double capture(int, int) const override { return 0.9; }
    double binCaptureVariance(int, int, int) const override { return 0.02; }
    double captureVariance(int, int) const override { return 0.02; }
    double binLambda(int, int) const override { return 0.8; }
    double lambda(int) const override { return 0.8; }
    double binLambdaVariance(int, int) const override { return 0.03; }
    double lambdaVariance(int) const override { return 0.03; }
    // One bin per release, although the base reports 0 releases: the counts are not derived from
    // each other.
    int binCount(int) const override { return 1; }
};

TEST(EstimatesDefaultsTest, WhatASetDoesNotComputeIsNotAvailable)
{
    const BareEstimates estimates;
    const sorel::EstimatesI& e = estimates;
    EXPECT_EQ(-1.0, e.survivalCovariance(0, 1, 0, 2));
    EXPECT_EQ(-1.0, e.pooledSurvival(1));
    EXPECT_EQ(-1.0, e.pooledSurvivalVariance(1));
    EXPECT_EQ(-1.0, e.binCumulativeSurvival(0, 0, 1));
    // Stays -1 although survival is there to multiply: the base does not build cumulative figures
    // itself.
    EXPECT_EQ(-1.0, e.cumulativeSurvival(0, 1));
    EXPECT_EQ(-1.0, e.binCumulativeSurvivalVariance(0, 0, 1));
    EXPECT_EQ(-1.0, e.cumulativeSurvivalVariance(0, 1));
    EXPECT_EQ(-1.0, e.pooledCumulativeSurvival(1));
    EXPECT_EQ(-1.0, e.pooledCumulativeSurvivalVariance(1));
    EXPECT_EQ(-1.0, e.binSurvivalCovariance(0, 0, 1, 0, 0, 2));
    // Not -1 like the rest, but the neutral factor 1 with variance 0, so a set without a
    // virtual-release survival can still be multiplied by it.
    EXPECT_EQ(1.0, e.virtualReleaseSurvival());
    EXPECT_EQ(0.0, e.virtualReleaseSurvivalVariance());
    EXPECT_EQ(0, e.parameterCount());
    EXPECT_EQ(0.0, e.logLikelihood());
    EXPECT_EQ(0, estimates.releaseCount());
    EXPECT_EQ(0, estimates.reachCount());
    EXPECT_FALSE(estimates.varianceUnavailable());
}

} // namespace
