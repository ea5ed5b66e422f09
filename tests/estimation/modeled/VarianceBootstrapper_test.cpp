/*
 * Drives VarianceBootstrapper over small simulated studies with a scripted replicator in place of
 * a random one, so that the correction factor of each iteration is known beforehand. The
 * likelihood and the replicator share one correction object: the replicator changes its factor,
 * and the next fit sees the change. A run needs a loaded study, the statistics and release map
 * built from it, then the likelihood, the inputs and the iteration count. The outcomes are
 * compared with separate fits and with closed-form values, and the tests also check status texts,
 * stored settings and call counts for runs that fail, are canceled or cannot start.
 */
#include "SimulatedStudyTest.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/CorrectionReplicatorI.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/OptimizerFactory.h"
#include "numerics/optimize/OptimizerI.h"
#include "numerics/statistics/CjsCalculator.h"
#include "numerics/statistics/SampleStatistics.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace sorel;

namespace {

// Factors that fall with the site index: L(i) = factor^i.
class ScaledCorrection : public TagLifeCorrectionI {
public:
    // Site 0 always gets 1, since any factor to the power 0 is 1. With 0.98, site 2 gets 0.9604. A
    // NaN factor therefore reaches the fit from site 1 on.
    double correction(int, int, int site) const override { return std::pow(factor, site); }
    // With no variance or covariance of its own, the correction adds nothing to the model
    // variances, and the spread between replicates comes from the scripted factors alone.
    double correctionVariance(int, int, int) const override { return 0.0; }
    double correctionCovariance(int, int, int, int, int, int) const override { return 0.0; }
    bool isComplete() const override { return true; }

    // Tests compare with this 0.98 after a run to see that the correction was put back.
    double factor = 0.98;
};

// The two negative marks are copied from the script and never computed, so replicateAll can
// compare them exactly.
constexpr double FailedDraw = -1.0;                                     // replicateAll fails
constexpr double ThrowingDraw = -2.0;                                   // replicateAll throws
// NaN equals nothing, itself included, so it passes both comparisons in replicateAll and is
// installed as a factor. The replicate then counts as drawn, and the failure comes later, in the
// fit.
const double UnusableFactor = std::numeric_limits<double>::quiet_NaN(); // the fit fails

// Replicates from a script of factors, repeated.
class ScriptedReplicates : public CorrectionReplicatorI {
public:
    // The correction is held by reference and must outlive this object. The script must not be
    // empty, because replicateAll takes an index modulo its size.
    ScriptedReplicates(ScaledCorrection& correction, std::vector<double> script)
        : correction_(correction), script_(std::move(script))
    {
    }

    void saveEstimates() override
    {
        // Keeps the factor in force when the run begins; restoreEstimates puts back this value,
        // not the default.
        saved_ = correction_.factor;
        ++saves;
    }
    bool replicateAll(zor::RandomGenerator&, QString& failureText) override
    {
        // The index is taken before the call is counted, so the first call reads entry 0. A script
        // of two entries gives its first again on the third call (2 % 2 = 0). The count is not
        // reset between runs, so a second run on the same object goes on where the first stopped.
        const double factor = script_[static_cast<size_t>(calls) % script_.size()];
        ++calls;
        // The hook gets the count starting at 1 and runs before the outcome is decided, so it also
        // fires for draws that fail or throw.
        if (onReplicate)
            onReplicate(calls);
        if (factor == ThrowingDraw)
            throw NR3::NRError("Too many consecutive failures during taglife bootstrapping");
        if (factor == FailedDraw) {
            // A failed draw leaves the factor as it was and reports through the return value,
            // while the throwing draw above leaves by exception. The bootstrapper has to count
            // both.
            failureText = QStringLiteral("Singular Hessian in calculating covariance matrix");
            return false;
        }
        // Writes into the object the likelihood was built with, which is how the replicate reaches
        // the next fit.
        correction_.factor = factor;
        return true;
    }
    void restoreEstimates() override
    {
        // The factor is put back before the hook is called, so the hook already sees the restored
        // correction.
        correction_.factor = saved_;
        ++restores;
        if (onRestore)
            onRestore();
    }

    // These counters add up over all runs made with one object; the fixture's run() starts from
    // zero because it creates a new one.
    int saves = 0;
    int calls = 0;
    int restores = 0;
    std::function<void(int)> onReplicate;
    // Called when the replicate loop has ended, before the run's results are computed.
    std::function<void()> onRestore;

private:
    ScaledCorrection& correction_;
    std::vector<double> script_;
    double saved_ = 0.0;
};

// Holds what a run needs. The runner is declared before the bootstrapper and the status spy
// because both are given its address, and it is destroyed after them.
class VarianceBootstrap : public SimulatedStudyTest {
protected:
    // Runs the bootstrap over the script; the replicates object stays reachable in replicates.
    void run(SorelLikelihood& likelihood, std::vector<double> script, int iterations)
    {
        auto scripted = std::make_unique<ScriptedReplicates>(correction, std::move(script));
        // The plain pointer has to be taken before the move, which hands ownership to the
        // bootstrapper. It stays usable for as long as the bootstrapper keeps these inputs.
        replicates = scripted.get();
        bootstrapper.setInputs(&likelihood, std::move(scripted));
        bootstrapper.setIterations(iterations);
        bootstrapper.run();
    }

    QString lastStatus() const
    {
        // The list is checked first because last() must not be called on an empty one. The spy
        // collects over all runs of a test, so this is the latest text of the latest run that sent
        // one.
        return status.isEmpty() ? QString() : status.last().at(0).toString();
    }

    static QVariant setting(int id) { return SorelSettings::instance()->value(id); }

    // One release of 200 tags over three sites. The map and statistics are kept in the fixture
    // because the likelihood is built on them and has to be gone before they are. Calling this
    // again would replace them under an earlier likelihood.
    std::unique_ptr<SingleReleaseLikelihood> singleStudy()
    {
        SimulatedStudy s = study({0.9, 0.85, 0.9}, {0.8, 0.7, 0.8});
        s.releases = {{QStringLiteral("Rel"), {{QStringLiteral("A"), 200}}, 0}};
        const int datasetId = load(s, 0);
        singleStatistics = std::make_unique<SingleReleaseStatistics>(datasetId, false);
        singleMap = std::make_unique<SingleReleaseMapDb>(datasetId, false);
        return std::make_unique<SingleReleaseLikelihood>(datasetId, false, *singleMap,
                                                         *singleStatistics, correction);
    }

    ScaledCorrection correction;
    zor::ThreadRunner runner;
    VarianceBootstrapper bootstrapper{&runner};
    QSignalSpy status{&runner, &zor::ThreadRunner::status};
    // Not owned: it points into the inputs the bootstrapper holds.
    ScriptedReplicates* replicates = nullptr;
    std::unique_ptr<SingleReleaseStatistics> singleStatistics;
    std::unique_ptr<SingleReleaseMapDb> singleMap;
};

TEST_F(VarianceBootstrap, FullVarianceIsTheMeanModelVariancePlusTheVarianceBetweenReplicates)
{
    // Triple design, two releases pooled into V1, five sites: K = 4, R2 and R3 end at reach 2.
    SimulatedStudy s = study({0.95, 0.9, 0.85, 0.9, 0.9}, {0.9, 0.8, 0.75, 0.8, 0.85});
    s.releases = {{QStringLiteral("RelA"), {{QStringLiteral("a"), 250}}, 0},
                  {QStringLiteral("RelB"), {{QStringLiteral("b"), 250}}, 0},
                  {QStringLiteral("RelC"), {{QStringLiteral("c"), 250}}, 2},
                  {QStringLiteral("RelD"), {{QStringLiteral("d"), 250}}, 2}};
    const int datasetId = load(s, 2, true);
    const TripleReleaseStatistics statistics(datasetId);
    const TripleReleaseMapDb releaseMap(datasetId);
    TripleReleaseLikelihood likelihood(datasetId, releaseMap, statistics, correction);
    // Confirms that the study has the intended shape before the vectors and matrices below are
    // sized from this count.
    ASSERT_EQ(likelihood.parameterCount(), 17);

    // The same replicates, fitted independently.
    const std::vector<double> factors = {0.99, 0.96, 0.975};
    const int n = likelihood.parameterCount();
    // The optimizer and ending criterion come from the settings, so the reference fits are not
    // tied to values fixed here.
    const auto optimizer = zor::createOptimizerFromString(setting(OptimizerKey).toString());
    zor::Estimator estimator(*optimizer, setting(EstimationEndingCriterionKey).toDouble());
    zor::CovarianceCalculator calculator(nullptr, 1e-5);
    QVector<double> design, survival, cumulative, r2Survival;
    double designVariance = 0, survivalVariance = 0, r2Variance = 0;
    for (double factor : factors) {
        // The factor must be set before startValues and the fit, since both work on the likelihood
        // that uses this correction.
        correction.factor = factor;
        std::vector<double> p(static_cast<size_t>(n), 0.0);
        zor::Matrix<double> cov(n, n, 0.0);
        likelihood.startValues(p);
        estimator.estimate(likelihood, p, nullptr);
        calculator.covariance(likelihood, p, cov);
        const auto e = likelihood.createEstimates(p, &cov);
        design << e->designSurvival();
        // Model variances are summed here and divided by the three replicates in the checks, while
        // the estimates are collected so that their spread can be taken.
        designVariance += e->designSurvivalVariance();
        survival << e->survival(1, 3);
        survivalVariance += e->survivalVariance(1, 3);
        cumulative << e->cumulativeSurvival(1, 3);
        r2Survival << e->survival(2, 2);
        r2Variance += e->survivalVariance(2, 2);
    }
    // The loop leaves the last factor, 0.975, in place. It has to be 0.98 again before the run,
    // because saveEstimates records the current value and the final check expects it back.
    correction.factor = 0.98;

    run(likelihood, factors, 3);
    ASSERT_TRUE(bootstrapper.isComplete());
    // The tolerance is relative, one part in 10^10, so it suits variances of very different size.
    const auto near = [](double value, double expected) {
        EXPECT_NEAR(value, expected, 1e-10 * std::fabs(expected));
    };
    // Mean of the model variances plus variance between the replicates. Model variances of 4, 5
    // and 6 with estimates 10, 12 and 14 would give 5 + 4 = 9.
    near(bootstrapper.fullVariance(), zor::meanAndVariance(design).second + designVariance / 3);
    near(bootstrapper.survivalFullVariance(1, 3),
         zor::meanAndVariance(survival).second + survivalVariance / 3);
    near(bootstrapper.survivalFullVariance(2, 2),
         zor::meanAndVariance(r2Survival).second + r2Variance / 3);
    // Without a spread between the replicates, the checks above would pass even if that part were
    // left out.
    EXPECT_GT(zor::meanAndVariance(survival).second, 0.0);
    // The triple design has no cumulative survival, R2 and R3 no third reach.
    EXPECT_EQ(bootstrapper.cumulativeSurvivalFullVariance(1, 3), -1.0);
    // A reach beyond the end of R2 or R3 reads 0 here, unlike the -1 for a quantity the design
    // does not have. R3 still has a positive value at reach 2.
    EXPECT_EQ(bootstrapper.survivalFullVariance(2, 3), 0.0);
    EXPECT_EQ(bootstrapper.survivalFullVariance(3, 3), 0.0);
    EXPECT_GT(bootstrapper.survivalFullVariance(3, 2), 0.0);

    EXPECT_EQ(lastStatus(), QStringLiteral("Done."));
    EXPECT_EQ(status.first().at(0).toString(), QStringLiteral("Bootstrapping variance..."));
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 3);
    EXPECT_TRUE(setting(IsBootstrapActiveKey).toBool());
    // Saving and restoring happen once for the whole run, not once per replicate.
    EXPECT_EQ(replicates->saves, 1);
    EXPECT_EQ(replicates->restores, 1);
    EXPECT_EQ(correction.factor, 0.98);
}

// The count of iterations used and the flag that the full variance holds are one write: where
// the database refuses the flag, the count stays as it was too.
TEST_F(VarianceBootstrap, TheIterationsUsedAndTheFlagAreStoredTogether)
{
    auto likelihood = singleStudy();
    run(*likelihood, {0.97, 0.99}, 2);
    ASSERT_TRUE(bootstrapper.isComplete());
    ASSERT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 2);

    // Only the value 'true' is refused, so clearing the flag still works. One trigger catches a
    // change to an existing row and the other a new row, so the refusal does not depend on how the
    // setting is written.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON settings WHEN NEW.key = 'is_bootstrap_active' "
         "AND NEW.value = 'true' BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    exec(
        "CREATE TRIGGER refuseNew BEFORE INSERT ON settings WHEN NEW.key = "
        "'is_bootstrap_active' AND NEW.value = 'true' BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    // Three iterations instead of two, so that a count stored without the flag would show as 3.
    run(*likelihood, {0.97, 0.99, 0.98}, 3);
    EXPECT_FALSE(setting(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 2);
    // Reads the row itself, so that the check does not rest on what SorelSettings returns.
    EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = "
                     "'full_variance_bootstrap_iterations_used'")
                  .toInt(),
              2);
}

TEST_F(VarianceBootstrap, SingleReleaseHasNoDesignSurvivalAndOneIterationNoFiniteVariance)
{
    const auto likelihood = singleStudy();
    run(*likelihood, {0.99, 0.97}, 2);
    ASSERT_TRUE(bootstrapper.isComplete());
    // -1 marks a design without design survival; the run is complete all the same.
    EXPECT_EQ(bootstrapper.fullVariance(), -1.0);
    EXPECT_GT(bootstrapper.survivalFullVariance(0, 2), 0.0);
    EXPECT_GT(bootstrapper.cumulativeSurvivalFullVariance(0, 2), 0.0);
    EXPECT_TRUE(std::isfinite(bootstrapper.cumulativeSurvivalFullVariance(0, 2)));
    EXPECT_EQ(bootstrapper.survivalFullVariance(0, 3), -1.0); // no such reach

    // One replicate gives no spread to estimate, as the variance between replicates divides by n -
    // 1 = 0. The run still completes and stores its count, but the variance is not finite.
    run(*likelihood, {0.99}, 1);
    ASSERT_TRUE(bootstrapper.isComplete());
    EXPECT_FALSE(std::isfinite(bootstrapper.survivalFullVariance(0, 1)));
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 1);
}

// A run that stops short leaves the results of the last complete run with the same inputs as
// they were, with the count of iterations they used and the flag that they stand.
TEST_F(VarianceBootstrap, ThirtyConsecutiveFailuresStopTheRunAndKeepTheLastCompleteResults)
{
    const auto likelihood = singleStudy();
    // Two good replicates for the first run, then failed draws and failed fits, which count
    // together.
    std::vector<double> script{0.99, 0.97};
    // Ten failures of each kind make exactly 30 in a row. If one kind were not counted, or reset
    // the count, the run would go past them.
    script.insert(script.end(), 10, FailedDraw);
    script.insert(script.end(), 10, ThrowingDraw);
    script.insert(script.end(), 10, UnusableFactor);
    run(*likelihood, script, 2);
    ASSERT_TRUE(bootstrapper.isComplete());
    const double design = bootstrapper.fullVariance();
    const double survival = bootstrapper.survivalFullVariance(0, 1);
    const double cumulative = bootstrapper.cumulativeSurvivalFullVariance(0, 2);
    ASSERT_GT(survival, 0.0);

    // Runs again without new inputs: that keeps the earlier results and lets the script go on at
    // its third entry, the first failure.
    bootstrapper.setIterations(5);
    bootstrapper.run();
    // 2 calls from the first run plus 30 failures; the run stops at the thirtieth without another
    // draw.
    EXPECT_EQ(replicates->calls, 32);
    EXPECT_EQ(lastStatus(),
              QStringLiteral("Too many consecutive failures - unable to estimate full variance"));
    // lastRunCompleted speaks of the latest run, isComplete of the results held, so after a
    // stopped run the two can differ.
    EXPECT_FALSE(bootstrapper.lastRunCompleted());
    EXPECT_TRUE(bootstrapper.isComplete());
    EXPECT_TRUE(setting(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 2);
    // Compared exactly, because the values must be the ones kept and not the product of a new
    // calculation.
    EXPECT_EQ(bootstrapper.fullVariance(), design);
    EXPECT_EQ(bootstrapper.survivalFullVariance(0, 1), survival);
    EXPECT_EQ(bootstrapper.cumulativeSurvivalFullVariance(0, 2), cumulative);
    EXPECT_EQ(replicates->restores, 2);
    EXPECT_EQ(correction.factor, 0.98);
}

TEST_F(VarianceBootstrap, AGoodReplicateAfter29FailuresResetsTheCount)
{
    const auto likelihood = singleStudy();
    std::vector<double> script(29, FailedDraw);
    script.push_back(0.97);
    run(*likelihood, script, 2);
    // Two rounds of 29 failures and one good replicate make 60 calls. The 58 failures in total are
    // well over 30, so the run can finish only if a good replicate sets the count back to zero.
    EXPECT_EQ(replicates->calls, 60);
    EXPECT_TRUE(bootstrapper.isComplete());
    EXPECT_EQ(lastStatus(), QStringLiteral("Done."));
}

// A cancel restores the correction and leaves what stood before the run: nothing before the
// first complete run, the last complete run's results, count and flag after it.
TEST_F(VarianceBootstrap, ACancelRestoresTheCorrectionAndKeepsWhatStood)
{
    const auto likelihood = singleStudy();
    auto scripted =
        std::make_unique<ScriptedReplicates>(correction, std::vector<double>{0.99, 0.96, 0.97});
    replicates = scripted.get();
    // Captured by reference in the hook, so that the later run can be canceled at another call.
    int cancelAt = 3;
    scripted->onReplicate = [&](int calls) {
        // The cancel arrives during the third draw, which itself still succeeds. The run must
        // notice it and ask for no fourth.
        if (calls == cancelAt)
            runner.setCanceled(true);
    };
    bootstrapper.setInputs(likelihood.get(), std::move(scripted));
    bootstrapper.setIterations(10);
    bootstrapper.run();
    EXPECT_EQ(replicates->calls, 3);
    EXPECT_EQ(lastStatus(), QStringLiteral("Full variance calculuation canceled."));
    EXPECT_EQ(replicates->restores, 1);
    EXPECT_EQ(correction.factor, 0.98);
    EXPECT_FALSE(bootstrapper.isComplete());
    EXPECT_FALSE(bootstrapper.lastRunCompleted());
    EXPECT_FALSE(setting(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 0);
    // No run has completed yet, so there is no value to keep and the result reads -1.
    EXPECT_EQ(bootstrapper.survivalFullVariance(0, 1), -1.0);

    // The flag was raised by hand and is lowered by hand before the next run. That run makes calls
    // 4 and 5, so the hook, still set to 3, does not fire.
    runner.setCanceled(false);
    bootstrapper.setIterations(2);
    bootstrapper.run();
    ASSERT_TRUE(bootstrapper.lastRunCompleted());
    const double survival = bootstrapper.survivalFullVariance(0, 1);
    const double cumulative = bootstrapper.cumulativeSurvivalFullVariance(0, 2);
    ASSERT_GT(survival, 0.0);

    // Five calls have been made by now, so this cancels at call 9, the fourth of ten iterations.
    cancelAt = replicates->calls + 4;
    bootstrapper.setIterations(10);
    bootstrapper.run();
    EXPECT_EQ(replicates->calls, cancelAt);
    EXPECT_EQ(lastStatus(), QStringLiteral("Full variance calculuation canceled."));
    // Three runs, three restores: a canceled run puts the correction back just as a complete one
    // does.
    EXPECT_EQ(replicates->restores, 3);
    EXPECT_EQ(correction.factor, 0.98);
    EXPECT_FALSE(bootstrapper.lastRunCompleted());
    EXPECT_TRUE(bootstrapper.isComplete());
    EXPECT_TRUE(setting(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 2);
    EXPECT_EQ(bootstrapper.fullVariance(), -1.0);
    EXPECT_EQ(bootstrapper.survivalFullVariance(0, 1), survival);
    EXPECT_EQ(bootstrapper.cumulativeSurvivalFullVariance(0, 2), cumulative);
}

// The results belong to the fit they were computed from: new inputs drop them, and so does a
// run that cannot start.
TEST_F(VarianceBootstrap, ResultsGoWithTheirInputsAndWithARunThatCannotStart)
{
    const auto likelihood = singleStudy();
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    // The full variance reads 0 when there are no results, whereas a complete run of this design
    // gives -1. The check thus tells dropped results from a design without design survival.
    const auto expectNoResults = [this] {
        EXPECT_FALSE(bootstrapper.isComplete());
        EXPECT_FALSE(bootstrapper.lastRunCompleted());
        EXPECT_EQ(bootstrapper.fullVariance(), 0.0);
        EXPECT_EQ(bootstrapper.survivalFullVariance(0, 1), -1.0);
        EXPECT_EQ(bootstrapper.cumulativeSurvivalFullVariance(0, 2), -1.0);
    };

    run(*likelihood, {0.99, 0.97}, 2);
    ASSERT_TRUE(bootstrapper.isComplete());
    // No run follows: setting the inputs is enough to drop the results, even though the likelihood
    // is the same.
    bootstrapper.setInputs(likelihood.get(), std::make_unique<ScriptedReplicates>(
                                                 correction, std::vector<double>{0.99}));
    expectNoResults();

    run(*likelihood, {0.99, 0.97}, 2);
    ASSERT_TRUE(bootstrapper.isComplete());
    // Zero iterations keep the run from starting, yet the results of the complete run just before
    // are dropped too.
    bootstrapper.setIterations(0);
    bootstrapper.run();
    // The spy has listened since the start of the test, so a count of 1 also shows that the
    // earlier runs reported no error.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("Unable to estimate full variance: no bootstrap iterations."));
    expectNoResults();
}

// A cancel once the last iteration is done stops nothing: the run completes with its results.
TEST_F(VarianceBootstrap, ACancelAfterTheLastIterationStopsNothing)
{
    const auto likelihood = singleStudy();
    auto scripted =
        std::make_unique<ScriptedReplicates>(correction, std::vector<double>{0.99, 0.97});
    replicates = scripted.get();
    // The restore comes after the loop and before the results are computed, so this raises the
    // cancel at a point where no iteration is left to stop.
    scripted->onRestore = [this] { runner.setCanceled(true); };
    bootstrapper.setInputs(likelihood.get(), std::move(scripted));
    bootstrapper.setIterations(2);
    bootstrapper.run();
    EXPECT_EQ(replicates->calls, 2);
    EXPECT_EQ(lastStatus(), QStringLiteral("Done."));
    EXPECT_TRUE(bootstrapper.isComplete());
    EXPECT_TRUE(setting(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(setting(FullVarianceBootstrapIterationsUsedKey).toInt(), 2);
    EXPECT_GT(bootstrapper.survivalFullVariance(0, 1), 0.0);
}

TEST_F(VarianceBootstrap, DoesNotRunWithoutALikelihoodOrACorrection)
{
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    // No inputs have been set at all; the second run below has a likelihood but a null replicator.
    // Each must report one error.
    bootstrapper.run();
    const auto likelihood = singleStudy();
    bootstrapper.setInputs(likelihood.get(), nullptr);
    bootstrapper.run();
    ASSERT_EQ(errors.count(), 2);
    EXPECT_EQ(errors.at(1).at(0).toString(),
              QStringLiteral("Unable to estimate full variance: tag-life corrections are not in "
                             "use."));
    EXPECT_FALSE(bootstrapper.isComplete());
    // Both runs end before the first status text, so the spy stays empty.
    EXPECT_EQ(status.count(), 0);
}

// A check apart from the fitting pipeline: one release with a parameter for every reach is the
// full Cormack-Jolly-Seber model, whose maximum-likelihood estimates are the closed-form ones.
// Factors L(i) = f^i scale the survival of every reach by f, so a replicate's survival is the
// closed-form S_j / f, its model variance var(S_j) / f^2, its cumulative survival to site 2
// S_1 S_2 / f^2 with variance var(S_1 S_2) / f^4 (the model variances to the precision of the
// numerical Hessian). The full variance of two replicates is then the mean of their model
// variances plus (a - b)^2 / 2, the variance between them.
TEST_F(VarianceBootstrap, FullVariancesMatchTheClosedFormModelOfOneRelease)
{
    const auto likelihood = singleStudy();
    const zor::CjsCalculator cjs(*singleStatistics->release(0));
    const double f1 = 0.99, f2 = 0.97;
    // The power is the number of reaches the quantity spans. For a survival of 0.9 with variance
    // 0.0004 and power 1, a is 0.9091 and b is 0.9278; the mean model variance is about 0.000417
    // and the spread about 0.000176, together about 0.00059.
    const auto expected = [&](double value, double variance, int power) {
        const double a = value / std::pow(f1, power), b = value / std::pow(f2, power);
        const double modelMean =
            (variance / std::pow(f1, 2 * power) + variance / std::pow(f2, 2 * power)) / 2;
        return modelMean + (a - b) * (a - b) / 2;
    };
    run(*likelihood, {f1, f2}, 2);
    ASSERT_TRUE(bootstrapper.isComplete());
    for (int j = 1; j <= 2; ++j) {
        const double value = expected(cjs.survival(0, j), cjs.survivalCovariance[0](j, j), 1);
        // The tolerance is wider than in the comparison with separate fits, because the closed
        // form has no numerical Hessian in it.
        EXPECT_NEAR(bootstrapper.survivalFullVariance(0, j), value, 1e-5 * value) << j;
    }
    // Two reaches each bring in one factor, hence power 2.
    const double cumulative =
        expected(cjs.cumulativeSurvival(0, 2), cjs.cumulativeSurvivalVariance(0, 2), 2);
    EXPECT_NEAR(bootstrapper.cumulativeSurvivalFullVariance(0, 2), cumulative, 1e-5 * cumulative);
}

} // namespace
