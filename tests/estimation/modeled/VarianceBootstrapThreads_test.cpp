/*
 * Checks that the variance bootstrap gives bit-identical results, the same last status and the
 * same generator state on one thread and on several. The fixture builds a study with failing tags,
 * fits a tag-life curve per dataset and computes the point correction once; run() then repeats the
 * bootstrap from a saved generator state. Tests steer the refits by assigning the fixture's rule,
 * which the curves reach through a pointer. Worker threads can call that rule at the same time, so
 * it has to depend on the sample alone, and counters inside it are atomic.
 */
#include "SimulatedStudyTest.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseTagLifeCorrection.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

using namespace sorel;

namespace {

// Puts the bootstraps back on every core however a test ends.
struct ThreadCount {
    // A count of 0 means every core, so the destructor restores the default even when an assertion
    // leaves the test early.
    explicit ThreadCount(int threads) { setBootstrapThreadCount(threads); }
    ~ThreadCount() { setBootstrapThreadCount(0); }
};

// An empirical curve whose refits fail, or throw as an optimizer that gives up does, as the
// rule says of the sample: a rule of the sample alone gives the same outcome on any thread.
class RuledCurve : public NonParametricSurvivalFunction {
public:
    enum Outcome { Fit, Fail, Throw };
    using Rule = std::function<Outcome(const QVector<double>&)>;

    explicit RuledCurve(const Rule* rule) : NonParametricSurvivalFunction(0), rule_(rule) {}
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        // The copy keeps the pointer to the same rule, so clones follow whatever rule the test has
        // set.
        return std::make_unique<RuledCurve>(*this);
    }
    bool fit(const QVector<double>& times) override
    {
        // An empty rule means an ordinary fit. This lets SetUp() fit the curves before a test
        // assigns its rule.
        switch (*rule_ ? (*rule_)(times) : Fit) {
        case Fail:
            return false;
        case Throw:
            throw NR3::NRError("ruled optimizer error", 3);
        case Fit:
            break;
        }
        return NonParametricSurvivalFunction::fit(times);
    }

private:
    const Rule* rule_;
};

// Every value a run leaves, as bits, its last status, and where the generator stands after it.
struct Results {
    // Entry 0 is 1 for a complete run and 0 otherwise, entry 1 the full variance, then survival
    // and cumulative survival variance alternate for reaches 1 to 4: ten entries.
    std::vector<std::uint64_t> values;
    QString lastStatus;
    zor::RandomGenerator after{0};

    bool operator==(const Results& other) const
    {
        return values == other.values && lastStatus == other.lastStatus && after == other.after;
    }
};

std::uint64_t bits(double value)
{
    // Comparing bits is stricter than comparing doubles: 0.0 and -0.0 differ, while a NaN equals
    // an identical NaN.
    std::uint64_t b = 0;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

// A single-release study of two lots whose tags fail (exponential tag life, mean 30 days), with
// the lots' bins mapped to one tag-life dataset or each to its own (GetParam() datasets), each
// with an empirical curve of 40 failure times, and its computed correction.
class VarianceBootstrapThreads : public SimulatedStudyTest,
                                 public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        SimulatedStudyTest::SetUp();
        zor::Random::instance().seed(271828);
        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 10);
        SimulatedStudy s = study({0.95, 0.9, 0.9, 0.95}, {0.85, 0.8, 0.85, 0.9});
        // With the day before release, a fish reaches the last site about 18 days after
        // activation. By then 1 - exp(-18/30), about 45 %, of the tags have failed, so the
        // correction matters.
        s.travelDays = {3.0, 4.0, 5.0, 5.0};
        s.tagLife = [](double u) { return -30.0 * std::log(1.0 - u); };
        s.releases = {
            {QStringLiteral("Rel"), {{QStringLiteral("A"), 150}, {QStringLiteral("B"), 150}}, 0}};
        datasetId = load(s, 0);

        for (int d = 0; d < GetParam(); ++d) {
            const int tagLifeDataset = addTagLifeDataset(QStringLiteral("tags %1").arg(d));
            QVector<double> times;
            for (int k = 1; k <= 40; ++k) {
                // Midpoint quantiles: (k - 0.5) / 40 runs from 0.0125 to 0.9875, so the logarithm
                // stays finite. For d = 0 the times go from 0.38 to about 131 days.
                times.append(-(30.0 + 5.0 * d) * std::log(1.0 - (k - 0.5) / 40.0));
                insert("INSERT INTO tag_life_data (tag_life_dataset_id, time) VALUES (?, ?)",
                       {tagLifeDataset, times.last()});
            }
            const std::string id = std::to_string(tagLifeDataset);
            // The first dataset is given to all bins; a second one then takes over only the bin
            // with the highest id.
            exec(d == 0 ? "UPDATE bins SET tag_life_dataset_id = " + id
                        : "UPDATE bins SET tag_life_dataset_id = " + id +
                              " WHERE id = (SELECT MAX(id) FROM bins)");
            curves.push_back(std::make_unique<RuledCurve>(&rule));
            curves.back()->fitAndStore(times);
            // The map holds raw pointers, and the curves vector remains the owner.
            functions[tagLifeDataset] = curves.back().get();
        }

        statistics = std::make_unique<SingleReleaseStatistics>(datasetId, false);
        environment = std::make_unique<SorelEnvironmentDb>(datasetId);
        releaseMap = std::make_unique<SingleReleaseMapDb>(datasetId, false);
        correction = std::make_unique<SingleReleaseTagLifeCorrection>(*statistics, *environment,
                                                                      *releaseMap);
        correction->run(functions, CorrectionSettings::current(datasetId));
        // A fatal failure here skips the test body but not TearDown(), where resetting an empty
        // pointer does nothing.
        ASSERT_TRUE(correction->isComplete());
        likelihood = std::make_unique<SingleReleaseLikelihood>(datasetId, false, *releaseMap,
                                                               *statistics, *correction);
        // Saved after the correction has run, so that draws made during the set-up do not shift
        // the bootstraps.
        start = zor::Random::instance().state();
    }

    void TearDown() override
    {
        // The likelihood uses the correction, so it goes first.
        likelihood.reset();
        correction.reset();
        SimulatedStudyTest::TearDown();
    }

    std::vector<double> factors() const
    {
        std::vector<double> values;
        for (int bin = 0; bin < 2; ++bin)
            for (int site = 1; site <= 4; ++site)
                values.push_back(correction->correction(0, bin, site));
        return values;
    }

    // Runs the bootstrap on the given threads from the same generator state.
    Results run(int threads, int iterations)
    {
        // Holds the thread count until run() returns.
        const ThreadCount count(threads);
        zor::Random::instance().setState(start);
        // Clears a cancel left by an earlier run, which would otherwise stop this one.
        runner.setCanceled(false);
        QSignalSpy status(&runner, &zor::ThreadRunner::status);
        VarianceBootstrapper bootstrapper(&runner);
        bootstrapper.setInputs(likelihood.get(), correction.get());
        bootstrapper.setIterations(iterations);
        bootstrapper.run();
        Results results;
        results.values = {bootstrapper.isComplete() ? 1u : 0u, bits(bootstrapper.fullVariance())};
        for (int j = 1; j <= 4; ++j) {
            results.values.push_back(bits(bootstrapper.survivalFullVariance(0, j)));
            results.values.push_back(bits(bootstrapper.cumulativeSurvivalFullVariance(0, j)));
        }
        results.lastStatus = status.isEmpty() ? QString() : status.last().at(0).toString();
        results.after = zor::Random::instance().state();
        return results;
    }

    int datasetId = -1;
    RuledCurve::Rule rule;
    std::vector<std::unique_ptr<RuledCurve>> curves;
    SurvivalFunctionMap functions;
    std::unique_ptr<SingleReleaseStatistics> statistics;
    std::unique_ptr<SorelEnvironmentDb> environment;
    std::unique_ptr<SingleReleaseMapDb> releaseMap;
    std::unique_ptr<SingleReleaseTagLifeCorrection> correction;
    std::unique_ptr<SingleReleaseLikelihood> likelihood;
    zor::RandomGenerator start{0};
    zor::ThreadRunner runner;
};

// About a third of the refits fail or throw: those whose sample misses the smallest failure
// times (0.38 and 1.14 days in the first dataset, 0.44 and 1.33 in the second).
RuledCurve::Outcome oftenFailing(const QVector<double>& sample)
{
    // The iterator is dereferenced at once, so the sample must not be empty.
    const double smallest = *std::min_element(sample.begin(), sample.end());
    if (smallest > 1.0)
        return RuledCurve::Throw;
    return smallest > 0.5 ? RuledCurve::Fail : RuledCurve::Fit;
}

TEST_P(VarianceBootstrapThreads, EveryResultIsTheOneOfOneThread)
{
    const std::vector<double> pointFactors = factors();
    const Results one = run(1, 12);
    ASSERT_EQ(one.values[0], 1u);
    EXPECT_EQ(one.lastStatus, QStringLiteral("Done."));
    // Twelve replicates without a failure: the generator gave one seed to each.
    zor::RandomGenerator twelveSeeds = start;
    for (int i = 0; i < 12; ++i)
        twelveSeeds.next();
    EXPECT_TRUE(one.after == twelveSeeds);
    for (int threads : {2, 5})
        EXPECT_TRUE(run(threads, 12) == one) << threads << " threads";
    // The bootstrap must leave the point estimates' correction factors as it found them.
    EXPECT_EQ(factors(), pointFactors);
}

TEST_P(VarianceBootstrapThreads, FailingReplicatesDrawWhatTheOneThreadRunDraws)
{
    std::atomic<int> failed{0};
    rule = [&](const QVector<double>& sample) {
        const RuledCurve::Outcome outcome = oftenFailing(sample);
        // Counts failed and throwing refits alike. The check for more than 3 proves that the
        // comparison below really covers failures.
        failed += outcome == RuledCurve::Fit ? 0 : 1;
        return outcome;
    };
    const Results one = run(1, 15);
    ASSERT_EQ(one.values[0], 1u);
    EXPECT_GT(failed.load(), 3);
    for (int threads : {2, 5})
        EXPECT_TRUE(run(threads, 15) == one) << threads << " threads";
}

TEST_P(VarianceBootstrapThreads, TooManyFailuresStopBothRunsAtTheSameDraw)
{
    // Nearly every refit fails: 30 in a row come long before 50 replicates.
    rule = [](const QVector<double>& sample) {
        // Of the first dataset's 40 times 37 lie below 75 days, of the second's 35, so a value
        // drawn evenly from them fails about nine times in ten.
        return sample.first() < 75.0 ? RuledCurve::Fail : RuledCurve::Fit;
    };
    const Results one = run(1, 50);
    EXPECT_EQ(one.values[0], 0u);
    EXPECT_EQ(one.lastStatus,
              QStringLiteral("Too many consecutive failures - unable to estimate full variance"));
    for (int threads : {2, 5})
        EXPECT_TRUE(run(threads, 50) == one) << threads << " threads";
}

TEST_P(VarianceBootstrapThreads, ACancelOnAWorkerEndsTheRunWithoutResults)
{
    const std::vector<double> pointFactors = factors();
    std::atomic<int> refits{0};
    rule = [&](const QVector<double>&) {
        // The counter passes 20 once, so one worker cancels.
        if (++refits == 20)
            runner.setCanceled(true);
        return RuledCurve::Fit;
    };
    const Results canceled = run(4, 1000);
    EXPECT_EQ(canceled.values[0], 0u);
    EXPECT_EQ(canceled.lastStatus, QStringLiteral("Full variance calculuation canceled."));
    // Refits already under way on other threads may still finish, so the bound is loose, yet far
    // below the 1000 replicates asked for.
    EXPECT_LT(refits.load(), 200);
    EXPECT_EQ(factors(), pointFactors);
}

// 1 lets both lots share a curve; 2 gives each lot its own.
INSTANTIATE_TEST_SUITE_P(TagLifeDatasets, VarianceBootstrapThreads, ::testing::Values(1, 2));

} // namespace
