/*
 * Checks the corrected estimates of the three study designs on studies loaded from CSV files, with
 * the correction factors fixed at one. Each test builds the corrected and the plain CJS estimates
 * on the same statistics, so the two have to agree wherever both give a value. A shared helper
 * compares the values per release and bin, and the tests then check the design's own results
 * against formulas written out from the CJS survivals. The value -1 marks a result that a design
 * or its bins do not provide.
 */
#include "tests/estimation/support/EstimationTest.h"

#include "estimation/estimates/PairedReleaseCjsEstimates.h"
#include "estimation/estimates/PairedReleaseCorrectedEstimates.h"
#include "estimation/estimates/SingleReleaseCjsEstimates.h"
#include "estimation/estimates/SingleReleaseCorrectedEstimates.h"
#include "estimation/estimates/TripleReleaseCjsEstimates.h"
#include "estimation/estimates/TripleReleaseCorrectedEstimates.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "studydb/settings/StudyType.h"

#include <cmath>

using namespace sorel;

namespace {

// With the correction fixed at one the corrected estimates are the CJS estimates of bin 0.
void expectEqualToCjs(const EstimatesI& corrected, const EstimatesI& cjs, int releases, int reaches)
{
    for (int r = 0; r < releases; ++r) {
        EXPECT_EQ(cjs.binCount(r), corrected.binCount(r));
        // Reaches count from 1 and the bound is exclusive: a reachCount() of 3 gives reaches 1 and
        // 2.
        for (int i = 1; i < reaches; ++i) {
            // The release value is compared with bin 0 and not with the release value of the CJS
            // estimates, which need not be the same when a release has several bins.
            EXPECT_NEAR(cjs.binSurvival(r, 0, i), corrected.survival(r, i), 1e-15)
                << "release " << r << " reach " << i;
            EXPECT_NEAR(cjs.binSurvivalVariance(r, 0, i), corrected.survivalVariance(r, i), 1e-15);
            for (int b = 0; b < cjs.binCount(r); ++b) {
                EXPECT_NEAR(cjs.binSurvival(r, b, i), corrected.binSurvival(r, b, i), 1e-15);
                EXPECT_NEAR(cjs.binSurvivalVariance(r, b, i),
                            corrected.binSurvivalVariance(r, b, i), 1e-15);
                EXPECT_EQ(cjs.binCapture(r, b, i), corrected.binCapture(r, b, i));
            }
            // Capture and lambda must be exactly equal, as the correction acts on survivals alone;
            // those get a tolerance for the extra arithmetic.
            EXPECT_EQ(cjs.capture(r, i), corrected.capture(r, i));
            EXPECT_EQ(cjs.captureVariance(r, i), corrected.captureVariance(r, i));
            EXPECT_EQ(-1.0, corrected.binCumulativeSurvival(r, 0, i));
            EXPECT_EQ(-1.0, corrected.binCumulativeSurvivalVariance(r, 0, i));
        }
        EXPECT_EQ(cjs.lambda(r), corrected.lambda(r));
        EXPECT_EQ(cjs.lambdaVariance(r), corrected.lambdaVariance(r));
    }
    // Covariances between survivals are not offered by the corrected estimates, whatever the
    // design.
    EXPECT_EQ(-1.0, corrected.survivalCovariance(0, 1, 0, 2));
    EXPECT_EQ(-1.0, corrected.binSurvivalCovariance(0, 0, 1, 0, 0, 2));
    EXPECT_TRUE(corrected.survivalEquated());
    EXPECT_FALSE(corrected.hasCommonParameters());
    EXPECT_TRUE(corrected.correctionComplete());
    // The corrected values are computed from finished CJS estimates, so there are no fitted
    // parameters and no likelihood to report.
    EXPECT_EQ(0, corrected.parameterCount());
    EXPECT_EQ(0.0, corrected.logLikelihood());
}

// Keeps the factors at one but reports itself incomplete, which shows that correctionComplete()
// passes on the state of the correction.
class IncompleteCorrection : public TagLifeCorrectionFixedAtOne {
public:
    bool isComplete() const override { return false; }
};

using CorrectedEstimatesTest = EstimationTest;

} // namespace

// single_per_tag.csv: release Rel1 with lots A and B, three sites.
TEST_F(CorrectedEstimatesTest, SingleDesignFixedAtOneEqualsTheCjsEstimates)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), SingleReleaseStudy);
    // A fatal check, because the statistics below would have no study to read without a dataset
    // id.
    ASSERT_GT(dataset, 0);
    const SingleReleaseStatistics statistics(dataset, false);
    const TagLifeCorrectionFixedAtOne one;
    const SingleReleaseCorrectedEstimates corrected(statistics, one);
    const SingleReleaseCjsEstimates cjs(statistics);
    ASSERT_EQ(1, corrected.releaseCount());
    ASSERT_EQ(3, corrected.reachCount());
    expectEqualToCjs(corrected, cjs, 1, 3);
    for (int i = 1; i < 3; ++i) {
        // With factors of one, the cumulative survival is the plain product of the reaches'
        // survivals, so it has to match the CJS value.
        EXPECT_NEAR(cjs.cumulativeSurvival(0, i), corrected.cumulativeSurvival(0, i), 1e-15);
        EXPECT_NEAR(cjs.cumulativeSurvivalVariance(0, i),
                    corrected.cumulativeSurvivalVariance(0, i), 1e-15);
        // Two bins in the release: nothing pooled.
        EXPECT_EQ(-1.0, corrected.pooledSurvival(i));
        EXPECT_EQ(-1.0, corrected.pooledSurvivalVariance(i));
        EXPECT_EQ(-1.0, corrected.pooledCumulativeSurvival(i));
        EXPECT_EQ(-1.0, corrected.pooledCumulativeSurvivalVariance(i));
    }
    EXPECT_EQ(-1.0, corrected.designSurvival());
    EXPECT_EQ(-1.0, corrected.designSurvivalVariance());
    // Without a virtual release its survival is the neutral value 1 with variance 0, not the -1 of
    // a missing result.
    EXPECT_EQ(1.0, corrected.virtualReleaseSurvival());
    EXPECT_EQ(0.0, corrected.virtualReleaseSurvivalVariance());

    const IncompleteCorrection incomplete;
    EXPECT_FALSE(SingleReleaseCorrectedEstimates(statistics, incomplete).correctionComplete());
}

// paired_per_tag.csv: R1 Upper (lot L1), R2 Lower (lot L2), three sites.
TEST_F(CorrectedEstimatesTest, PairedDesignFixedAtOne)
{
    const int dataset = loadStudy(QStringLiteral("paired_per_tag.csv"), PairedReleaseStudy);
    ASSERT_GT(dataset, 0);
    const PairedReleaseStatistics statistics(dataset);
    const TagLifeCorrectionFixedAtOne one;
    const PairedReleaseCorrectedEstimates corrected(statistics, one);
    const PairedReleaseCjsEstimates cjs(statistics);
    ASSERT_EQ(2, corrected.releaseCount());
    expectEqualToCjs(corrected, cjs, 2, corrected.reachCount());
    // The design survival is the ratio of the first-reach survivals of the two releases.
    const double x = cjs.survival(0, 1) / cjs.survival(1, 1);
    EXPECT_NEAR(x, corrected.designSurvival(), 1e-15);
    const double v0 = cjs.survivalVariance(0, 1) / std::pow(cjs.survival(0, 1), 2);
    const double v1 = cjs.survivalVariance(1, 1) / std::pow(cjs.survival(1, 1), 2);
    // v0 and v1 are relative variances, and the product term is subtracted: x = 1, v0 = 0.01 and
    // v1 = 0.02 give 0.0298, not 0.03.
    EXPECT_NEAR(x * x * (v0 + v1 - v0 * v1), corrected.designSurvivalVariance(), 1e-15);
    EXPECT_EQ(1.0, corrected.virtualReleaseSurvival());
    EXPECT_EQ(0.0, corrected.virtualReleaseSurvivalVariance());
    // Cumulative and pooled survivals are results of the single design, so the paired one answers
    // -1.
    EXPECT_EQ(-1.0, corrected.cumulativeSurvival(0, 1));
    EXPECT_EQ(-1.0, corrected.pooledSurvival(1));
}

// triple_per_tag.csv: V1 release RelA has two bins, so no design survival.
TEST_F(CorrectedEstimatesTest, TripleDesignNeedsOneBinPerReleaseForItsDesignSurvivals)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), 2, true);
    ASSERT_GT(dataset, 0);
    const TripleReleaseStatistics statistics(dataset);
    const TagLifeCorrectionFixedAtOne one;
    const TripleReleaseCorrectedEstimates corrected(statistics, one);
    const TripleReleaseCjsEstimates cjs(statistics);
    ASSERT_EQ(4, corrected.releaseCount());
    // The bin-by-bin comparison covers the two V1 releases, indices 0 and 1, of the four.
    expectEqualToCjs(corrected, cjs, 2, corrected.reachCount());
    EXPECT_EQ(-1.0, corrected.designSurvival());
    EXPECT_EQ(-1.0, corrected.designSurvivalVariance());
    // Here the virtual release survival is missing and reads -1, unlike the neutral 1 of the
    // single and paired designs.
    EXPECT_EQ(-1.0, corrected.virtualReleaseSurvival());
    EXPECT_EQ(-1.0, corrected.virtualReleaseSurvivalVariance());
}

// taglife/correction_triple.csv: V1a, V1b, R2 and R3 with one lot each.
TEST_F(CorrectedEstimatesTest, TripleDesignSurvivalsFixedAtOne)
{
    const int dataset = loadStudy(QStringLiteral("taglife/correction_triple.csv"), 2, true);
    ASSERT_GT(dataset, 0);
    const TripleReleaseStatistics statistics(dataset);
    const TagLifeCorrectionFixedAtOne one;
    const TripleReleaseCorrectedEstimates corrected(statistics, one);
    const TripleReleaseCjsEstimates cjs(statistics);
    const double r0 = statistics.released(0, 0);
    const double r1 = statistics.released(1, 0);
    // Pins the weights used below: 12 and 11 released, so the V1 survivals count 12/23 and 11/23.
    EXPECT_EQ(12.0, r0);
    EXPECT_EQ(11.0, r1);
    const double v1 = (r0 * cjs.survival(0, 1) + r1 * cjs.survival(1, 1)) / (r0 + r1);
    EXPECT_NEAR(v1, corrected.virtualReleaseSurvival(), 1e-15);
    // The weights are constants and enter squared: (144 v(0) + 121 v(1)) / 529, without a
    // covariance between the two releases.
    EXPECT_NEAR((r0 * r0 * cjs.survivalVariance(0, 1) + r1 * r1 * cjs.survivalVariance(1, 1)) /
                    ((r0 + r1) * (r0 + r1)),
                corrected.virtualReleaseSurvivalVariance(), 1e-15);
    // R3 is release 3 and R2 is release 2, so the ratio is phi3 / phi2.
    EXPECT_NEAR(v1 * cjs.survival(3, 1) / cjs.survival(2, 1), corrected.designSurvival(), 1e-15);
    // Factors without variance: only the survivals' variances count.
    const double y = r0 * cjs.survival(0, 1) + r1 * cjs.survival(1, 1);
    // y and vy stay unnormalised sums; the division by (r0 + r1)^2 in the last check brings them
    // to the scale of a survival.
    const double vy = r0 * r0 * cjs.survivalVariance(0, 1) + r1 * r1 * cjs.survivalVariance(1, 1);
    const double phi2 = cjs.survival(2, 1);
    const double phi3 = cjs.survival(3, 1);
    const double v2 = cjs.survivalVariance(2, 1);
    const double v3 = cjs.survivalVariance(3, 1);
    const double m = phi3 / phi2;
    // The same ratio variance as in the paired design, multiplied out: m^2 times the sum of the
    // relative variances of phi2 and phi3 less their product.
    const double vm =
        phi3 * phi3 * v2 / std::pow(phi2, 4) + v3 / (phi2 * phi2) - v3 * v2 / std::pow(phi2, 4);
    // The variance of the product m * y, again with the product of the two variances subtracted.
    // Leaving out that term would give a slightly larger value.
    EXPECT_NEAR((m * m * vy + vm * y * y - vm * vy) / ((r0 + r1) * (r0 + r1)),
                corrected.designSurvivalVariance(), 1e-15);
}
