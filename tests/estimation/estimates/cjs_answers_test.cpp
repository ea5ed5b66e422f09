/*
 * Pins down what the closed-form CJS estimates answer where they have no number to give. A test
 * loads a study, builds the design's statistics, builds the estimates from those and then reads
 * them, mostly through EstimatesI. An estimate that is not available reads as -1, while 0 is the
 * answer for covariances between independent estimates, for variances at the lambda reach and for
 * counts with nothing to count.
 */
#include "../support/EstimationTest.h"

#include "estimation/estimates/SingleReleaseCjsEstimates.h"
#include "estimation/estimates/TripleReleaseCjsEstimates.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "studydb/settings/StudyType.h"

namespace {

using sorel::EstimatesI;
using CjsAnswersTest = EstimationTest;

TEST_F(CjsAnswersTest, WhatTheClosedFormsDoNotEstimate)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), sorel::TripleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const sorel::TripleReleaseStatistics statistics(dataset);
    const sorel::TripleReleaseCjsEstimates estimates(statistics);
    const EstimatesI& e = estimates;

    EXPECT_EQ(-1.0, e.designSurvival());
    EXPECT_EQ(-1.0, e.designSurvivalVariance());
    EXPECT_EQ(-1.0, e.pooledSurvival(1));
    EXPECT_EQ(-1.0, e.pooledSurvivalVariance(1));
    EXPECT_EQ(-1.0, e.pooledCumulativeSurvival(1));
    EXPECT_EQ(-1.0, e.pooledCumulativeSurvivalVariance(1));
    // A survival of 1 with variance 0 is a neutral factor: multiplying by it changes nothing,
    // which the -1 marker would not allow.
    EXPECT_EQ(1.0, e.virtualReleaseSurvival());
    EXPECT_EQ(0.0, e.virtualReleaseSurvivalVariance());
    EXPECT_TRUE(e.survivalEquated());
    EXPECT_TRUE(e.correctionComplete());
    EXPECT_FALSE(e.hasCommonParameters());
    EXPECT_EQ(0, e.parameterCount());
    EXPECT_EQ(0.0, e.logLikelihood());
    EXPECT_FALSE(estimates.varianceUnavailable());
}

// Releases and bins are estimated independently; reach 0 and the lambda column carry no
// survival or capture estimate, and the lambda cell of a variance is 0.
TEST_F(CjsAnswersTest, CovariancesAndReachBounds)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), sorel::TripleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const sorel::TripleReleaseStatistics statistics(dataset);
    const sorel::TripleReleaseCjsEstimates estimates(statistics);
    const EstimatesI& e = estimates;
    ASSERT_EQ(3, estimates.reachCount());

    EXPECT_EQ(0.0, e.survivalCovariance(0, 1, 1, 1));
    // Neighbouring reaches of one release do covary, here negatively; a reach paired with itself
    // must give back its variance, as the next line checks.
    EXPECT_DOUBLE_EQ(-49.0 / 11232, e.survivalCovariance(0, 1, 0, 2));
    EXPECT_DOUBLE_EQ(e.survivalVariance(0, 2), e.survivalCovariance(0, 2, 0, 2));
    EXPECT_EQ(0.0, e.binSurvivalCovariance(0, 0, 1, 0, 1, 1));
    EXPECT_EQ(0.0, e.binSurvivalCovariance(0, 0, 1, 1, 0, 1));
    EXPECT_DOUBLE_EQ(e.binSurvivalVariance(0, 1, 2), e.binSurvivalCovariance(0, 1, 2, 0, 1, 2));

    EXPECT_EQ(-1.0, e.survival(0, 0));
    EXPECT_EQ(-1.0, e.capture(0, 0));
    // Reach 3 is the last of RelA, where only lambda exists: the estimates are -1 but the
    // variances are 0, so a variance that is not negative does not prove that there is an
    // estimate.
    EXPECT_EQ(-1.0, e.survival(0, 3));
    EXPECT_EQ(0.0, e.survivalVariance(0, 3));
    EXPECT_EQ(0.0, e.captureVariance(0, 3));
    // R2 and R3 have one occasion less: their reach 2 is lambda.
    EXPECT_EQ(-1.0, e.survival(2, 2));
    // Although survival(2, 2) is -1, the covariance of reach 1 with lambda is a real figure, read
    // through the same reach index.
    EXPECT_DOUBLE_EQ(-1.0 / 48, e.survivalCovariance(2, 1, 2, 2));

    // Release 4 is one past the last of the four releases, and its bin count is 0 rather than -1.
    const int bins[] = {2, 1, 1, 1, 0};
    for (int release = 0; release < 5; ++release)
        EXPECT_EQ(bins[release], e.binCount(release)) << release;
}

// The study has one release with two bins and three reaches, the third being lambda. Release 1,
// bin 2 and reach 4 are each one past the end, and cumulative survival already stops before reach
// 3.
TEST_F(CjsAnswersTest, ReadsOutsideTheEstimatesAreNotAvailable)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const sorel::SingleReleaseStatistics statistics(dataset, false);
    const sorel::SingleReleaseCjsEstimates estimates(statistics);
    const EstimatesI& e = estimates;
    EXPECT_EQ(-1.0, e.survival(1, 1));
    EXPECT_EQ(-1.0, e.survival(0, 99));
    EXPECT_EQ(-1.0, e.survival(-1, 1));
    EXPECT_EQ(-1.0, e.survivalVariance(0, -1));
    EXPECT_EQ(-1.0, e.capture(0, 4));
    EXPECT_EQ(-1.0, e.lambda(2));
    EXPECT_EQ(-1.0, e.binSurvival(0, 2, 1));
    EXPECT_EQ(-1.0, e.binLambdaVariance(0, -1));
    EXPECT_EQ(-1.0, e.cumulativeSurvival(0, 3));
    // A covariance with a bin that does not exist is -1, not the 0 that two independent bins give.
    EXPECT_EQ(-1.0, e.binSurvivalCovariance(0, 2, 1, 0, 2, 2));
    EXPECT_EQ(0, e.binCount(1));
}

// Without a release in group R1 the single design has nothing to estimate.
TEST_F(CjsAnswersTest, SingleDesignWithoutR1)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    // The links go after the load and before the statistics are built, so the dataset exists but
    // has no release left in R1.
    exec("DELETE FROM groups_releases");
    const sorel::SingleReleaseStatistics statistics(dataset, false);
    const sorel::SingleReleaseCjsEstimates estimates(statistics);
    EXPECT_EQ(0, estimates.releaseCount());
    EXPECT_EQ(0, estimates.reachCount());
    EXPECT_EQ(-1.0, estimates.survival(0, 1));
    EXPECT_EQ(-1.0, estimates.lambda(0));
    EXPECT_EQ(0, estimates.binCount(0));
}

} // namespace
