/*
 * Checks the likelihoods of the single and triple release designs against simulated studies: how
 * bins become groups, how start values are chosen, and how the user's grids act on the parameter
 * map. Each test loads a study into the database, builds statistics and a release map from it, and
 * hands these with a tag-life correction to a likelihood. value() returns the negative
 * log-likelihood and also updates what logLikelihood() reports, so the order of evaluations
 * matters in several checks.
 */
#include "SimulatedStudyTest.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/likelihood/GroupLogLikelihood.h"
#include "estimation/likelihood/ParameterMap.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/SorelStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "numerics/statistics/CjsCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace sorel;

namespace {

// The expected start value for a closed-form estimate. NaN is tested first because every
// comparison with it is false, so min and max would pass it through. For example 1.0 gives 0.95,
// 0.01 gives 0.05 and 0.8 stays 0.8.
double clamped(double x)
{
    return std::isnan(x) ? 0.95 : std::min(std::max(x, 0.05), 0.95);
}

// Every factor one half.
class HalvedCorrection : public TagLifeCorrectionI {
public:
    double correction(int, int, int) const override { return 0.5; }
    double correctionVariance(int, int, int) const override { return 0.0; }
    double correctionCovariance(int, int, int, int, int, int) const override { return 0.0; }
    bool isComplete() const override { return true; }
};

class DesignLikelihood : public SimulatedStudyTest {
protected:
    // A fixture member, so it outlives the likelihoods that the test bodies create as locals.
    const TagLifeCorrectionFixedAtOne one;
};

TEST_F(DesignLikelihood, OneGroupPerBinWithActiveTagsSharingTheReleaseRow)
{
    SimulatedStudy s = study({0.9, 0.8, 0.9}, {0.8, 0.7, 0.8});
    s.releases = {
        {QStringLiteral("Rel"),
         {{QStringLiteral("A"), 100}, {QStringLiteral("B"), 80}, {QStringLiteral("C"), 60}},
         0}};
    const int datasetId = load(s, 0);
    // Has to run before the statistics are built from the database. With no active tags bin B gets
    // no group, but it keeps its number, so the second group is bin 2.
    exec("UPDATE tags SET active = 0 WHERE bin_id = (SELECT id FROM bins WHERE name = 'B')");
    const SingleReleaseStatistics statistics(datasetId, false);
    const SingleReleaseMapDb releaseMap(datasetId, false);
    SingleReleaseLikelihood likelihood(datasetId, false, releaseMap, statistics, one);
    ASSERT_EQ(likelihood.groupCount(), 2);
    EXPECT_EQ(likelihood.group(0).bin(), 0);
    EXPECT_EQ(likelihood.group(1).bin(), 2);
    // Three sites give two survival, two capture and one lambda parameter. The count does not grow
    // with the bins, since they share the row of their release.
    EXPECT_EQ(likelihood.parameterCount(), 5);

    std::vector<double> p(5, 0.0);
    likelihood.startValues(p);
    const double value = likelihood.value(p);
    // The sign flips because value() is meant for a minimizer.
    EXPECT_DOUBLE_EQ(-value, likelihood.logLikelihood());
    const auto estimates = likelihood.createEstimates(p, nullptr);
    EXPECT_DOUBLE_EQ(estimates->logLikelihood(), likelihood.logLikelihood());
    EXPECT_TRUE(estimates->correctionComplete());

    // Estimates made after an evaluation elsewhere (a Hessian's probe, another fit) carry the
    // log-likelihood of their own parameters.
    std::vector<double> elsewhere = p;
    elsewhere[0] *= 0.9;
    // The two values must differ, or a stale log-likelihood would go unnoticed in the next check.
    ASSERT_NE(likelihood.value(elsewhere), value);
    EXPECT_EQ(-value, likelihood.createEstimates(p, nullptr)->logLikelihood());
}

TEST_F(DesignLikelihood, StartValuesAreTheClampedClosedFormEstimates)
{
    // Survival to the first site of 1: the closed form's estimate is at or near 1 and clamps.
    SimulatedStudy s = study({1.0, 0.8, 0.9}, {0.9, 0.7, 0.8});
    s.releases = {{QStringLiteral("Rel"), {{QStringLiteral("A"), 300}}, 0}};
    const int datasetId = load(s, 0);
    const SingleReleaseStatistics statistics(datasetId, false);
    const SingleReleaseMapDb releaseMap(datasetId, false);
    SingleReleaseLikelihood likelihood(datasetId, false, releaseMap, statistics, one);
    CheckMap grid;
    // Grid keys are (row, column), both from 0, with one column per release. Row 1 is therefore
    // map column 2 here.
    grid.insert(qMakePair(1, 0), true); // survival of reach 2 on the logit scale
    // Comes before startValues(), which has to write a constrained parameter on the logit scale.
    likelihood.constrainSurvival(grid);

    std::vector<double> p(static_cast<size_t>(likelihood.parameterCount()), 0.0);
    likelihood.startValues(p);
    const zor::CjsCalculator cjs(*statistics.release(0));
    const ParameterMap& map = likelihood.parameterMap();
    EXPECT_DOUBLE_EQ(p[map.survivalIndex(0, 1)], clamped(cjs.survival(0, 1)));
    // States the clamp as a number, since the check above would also pass if no clamping had been
    // needed.
    EXPECT_DOUBLE_EQ(p[map.survivalIndex(0, 1)], 0.95);
    const double c = clamped(cjs.survival(0, 2));
    // Clamping comes before the logit and keeps it finite, as c = 1 would divide by zero. For c =
    // 0.8 the start value is log(4), about 1.386, and the transform gives 0.8 back.
    EXPECT_DOUBLE_EQ(p[map.survivalIndex(0, 2)], std::log(c / (1 - c)));
    EXPECT_DOUBLE_EQ(map.survival(0, 2, p), c);
    EXPECT_DOUBLE_EQ(p[map.captureIndex(0, 2)], clamped(cjs.detection(0, 2)));
    EXPECT_DOUBLE_EQ(p[map.lambdaIndex(0)], clamped(cjs.lambda[0]));
}

TEST_F(DesignLikelihood, VirtualReleaseRowsAndTheEquateGridOfTheSingleDesign)
{
    SimulatedStudy s = study({0.95, 0.85, 0.9, 0.9}, {0.9, 0.7, 0.8, 0.8});
    s.releases = {{QStringLiteral("RelA"), {{QStringLiteral("a"), 150}}, 0},
                  {QStringLiteral("RelB"), {{QStringLiteral("b"), 150}}, 0}};
    const int datasetId = load(s, 0, true);
    // Adds RelB to group 1, so both releases take part in the virtual release. It must precede the
    // statistics, which are built from these tables.
    exec("INSERT INTO groups_releases (group_id, release_id) SELECT 1, id FROM releases WHERE "
         "name = 'RelB'");
    const SingleReleaseStatistics statistics(datasetId, true);
    ASSERT_EQ(statistics.releaseCount(), 2);
    const SingleReleaseMapDb releaseMap(datasetId, true);
    SingleReleaseLikelihood likelihood(datasetId, true, releaseMap, statistics, one);
    EXPECT_EQ(likelihood.parameterMap().groupCount(), 2);
    EXPECT_EQ(likelihood.parameterMap().occasionCount(), 3); // four sites, seen from the first
    EXPECT_EQ(likelihood.groupCount(), 2);

    // With the virtual release grid row r is map column r.
    CheckMap grid;
    grid.insert(qMakePair(1, 0), true);
    grid.insert(qMakePair(2, 0), true);
    // Rows 1 and 2 cover both survival columns, so sharing starts at column 1. Without a virtual
    // release row 1 meant column 2, as in the test before.
    likelihood.applyCommonParameters(grid, true);
    EXPECT_EQ(likelihood.parameterMap().survivalSharedFrom(), 1);
    // Two shared survival parameters, four separate capture parameters for two rows and two
    // columns, and one lambda per row.
    EXPECT_EQ(likelihood.parameterCount(), 2 + 4 + 2);

    // A shared parameter starts from the row written last.
    std::vector<double> p(static_cast<size_t>(likelihood.parameterCount()), 0.0);
    likelihood.startValues(p);
    // Release 1 is written after release 0, so its estimate is the one that remains in the shared
    // entry.
    const zor::CjsCalculator second(*statistics.release(1));
    EXPECT_DOUBLE_EQ(p[likelihood.parameterMap().survivalIndex(0, 2)],
                     clamped(second.survival(0, 2)));
}

TEST_F(DesignLikelihood, TripleDesignWithTwoPooledReleases)
{
    SimulatedStudy s = study({0.95, 0.9, 0.85, 0.9, 0.9}, {0.9, 0.8, 0.75, 0.8, 0.85});
    s.releases = {
        {QStringLiteral("RelA"), {{QStringLiteral("a1"), 100}, {QStringLiteral("a2"), 80}}, 0},
        {QStringLiteral("RelB"), {{QStringLiteral("b"), 150}}, 0},
        {QStringLiteral("RelC"), {{QStringLiteral("c"), 150}}, 2},
        {QStringLiteral("RelD"), {{QStringLiteral("d"), 150}}, 2}};
    const int datasetId = load(s, 2, true);
    const TripleReleaseStatistics statistics(datasetId);
    const TripleReleaseMapDb releaseMap(datasetId);
    TripleReleaseLikelihood likelihood(datasetId, releaseMap, statistics, one);
    // The pooled releases take 3 survival, 3 capture and 1 lambda; R2 and R3 take 2 + 2 + 1 each,
    // so 7 + 10 = 17.
    EXPECT_EQ(likelihood.parameterCount(), 17);
    ASSERT_EQ(likelihood.groupCount(), 5);
    // Groups follow the bins a1, a2, b, c, d, so group 3 is bin c of the third release, RelC.
    EXPECT_EQ(likelihood.group(3).release(), 2);
    EXPECT_EQ(likelihood.group(3).occasionCount(), 3); // R2: one occasion fewer than V1
    EXPECT_EQ(likelihood.group(0).occasionCount(), 4);

    // Filled with -1, a value outside the clamped range, so an entry that startValues() leaves out
    // fails the loop below.
    std::vector<double> p(17, -1.0);
    likelihood.startValues(p);
    for (double x : p)
        EXPECT_TRUE(x >= 0.05 && x <= 0.95) << x;
    const double original = likelihood.value(p);
    // Also rules out infinity and NaN, for which the comparison is false.
    EXPECT_LT(original, 1e300);

    // A clone (which keeps the grids, checked below) has the start values and gives the values
    // of the original bit for bit; it reads its own correction and evaluates into its own
    // buffers.
    const std::unique_ptr<SorelLikelihood> same = likelihood.clone(one);
    std::vector<double> q(17, -1.0);
    same->startValues(q);
    EXPECT_EQ(q, p);
    EXPECT_EQ(same->value(p), original);
    const HalvedCorrection halved;
    // Equal values would mean that the clone still reads the original's correction.
    EXPECT_NE(likelihood.clone(halved)->value(p), original);
    // The halved clone has just produced a different value, so a result buffer shared with the
    // original would show here.
    EXPECT_EQ(likelihood.logLikelihood(), -original);

    // Grid column 2 is R3; its row 1 is R3's first reach.
    CheckMap capture;
    capture.insert(qMakePair(1, 2), true);
    // Map rows 0 and 1 are the two pooled releases and row 2 is R2, which makes R3 row 3.
    // Constraining its first capture cell fixes it, so the count drops by one and the index turns
    // negative.
    likelihood.constrainCapture(capture);
    EXPECT_EQ(likelihood.parameterCount(), 16);
    EXPECT_LT(likelihood.parameterMap().captureIndex(3, 1), 0);
    // A clone built without the grids would be back at 17 parameters.
    EXPECT_EQ(likelihood.clone(one)->parameterCount(), 16);
    EXPECT_LT(likelihood.clone(one)->parameterMap().captureIndex(3, 1), 0);
}

} // namespace
