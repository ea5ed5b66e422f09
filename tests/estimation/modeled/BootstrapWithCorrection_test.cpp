/*
 * Runs the variance bootstrap on a single-release study with a computed tag-life correction, once
 * to the end and once canceled midway. The fixture simulates the study, stores a tag-life curve
 * and computes the correction from it. A likelihood then reads that correction while the
 * bootstrapper swaps replicate factors into it, so both must refer to the same object. Either way
 * the run ends, the point factors have to be back in place exactly.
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
#include "numerics/statistics/Random.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace sorel;

namespace {

// Reads the factors of another correction and calls a hook at every read.
class WatchedCorrection : public TagLifeCorrectionI {
public:
    // Keeps a reference only, so the source must outlive this object and any change to its factors
    // is seen at the next read.
    explicit WatchedCorrection(const TagLifeCorrectionI& source) : source_(source) {}
    double correction(int release, int bin, int site) const override
    {
        // Counted before the hook runs, so the first read passes 1. The hook also runs before the
        // factor is fetched, so whatever it does precedes the value returned.
        ++reads;
        if (hook)
            hook(reads);
        return source_.correction(release, bin, site);
    }
    double correctionVariance(int r, int b, int s) const override
    {
        return source_.correctionVariance(r, b, s);
    }
    double correctionCovariance(int r1, int b1, int s1, int r2, int b2, int s2) const override
    {
        return source_.correctionCovariance(r1, b1, s1, r2, b2, s2);
    }
    bool isComplete() const override { return source_.isComplete(); }

    // Mutable because correction() is const. Variance and covariance reads are not counted.
    mutable long reads = 0;
    std::function<void(long)> hook;

private:
    const TagLifeCorrectionI& source_;
};

// A single-release study whose tags fail (exponential tag life, mean 30 days), with a
// non-parametric tag-life curve of 40 failure times for every bin and its computed correction.
class BootstrapWithCorrection : public SimulatedStudyTest {
protected:
    void SetUp() override
    {
        SimulatedStudyTest::SetUp();
        // The generator is shared by the whole process, so it is seeded before the study is loaded
        // and the correction run, to make their draws repeatable.
        zor::Random::instance().seed(314159);
        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 20);
        SimulatedStudy s = study({0.95, 0.9, 0.9, 0.95}, {0.85, 0.8, 0.85, 0.9});
        s.travelDays = {3.0, 4.0, 5.0, 5.0};
        // The inverse of the exponential distribution function: a uniform u becomes a failure time
        // with mean 30. For u = 0.5 that is about 20.8 days.
        s.tagLife = [](double u) { return -30.0 * std::log(1.0 - u); };
        s.releases = {{QStringLiteral("Rel"), {{QStringLiteral("A"), 250}}, 0}};
        datasetId = load(s, 0);

        const int tagLifeDataset = addTagLifeDataset(QStringLiteral("tags"));
        QVector<double> times;
        for (int k = 1; k <= 40; ++k) {
            // Evenly spaced quantiles instead of random draws, so the curve is the same in every
            // run. The times rise from about 0.38 days at k = 1 to about 131 days at k = 40.
            times.append(-30.0 * std::log(1.0 - (k - 0.5) / 40.0));
            insert("INSERT INTO tag_life_data (tag_life_dataset_id, time) VALUES (?, ?)",
                   {tagLifeDataset, times.last()});
        }
        // There is no WHERE clause, so every bin uses this tag-life dataset.
        exec("UPDATE bins SET tag_life_dataset_id = " + std::to_string(tagLifeDataset));
        curve.fitAndStore(times);
        // The map holds a pointer to the member curve, which lives as long as the fixture.
        functions[tagLifeDataset] = &curve;

        statistics = std::make_unique<SingleReleaseStatistics>(datasetId, false);
        environment = std::make_unique<SorelEnvironmentDb>(datasetId);
        releaseMap = std::make_unique<SingleReleaseMapDb>(datasetId, false);
        correction = std::make_unique<SingleReleaseTagLifeCorrection>(*statistics, *environment,
                                                                      *releaseMap);
        correction->run(functions, CorrectionSettings::current(datasetId));
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // half-computed correction.
        ASSERT_TRUE(correction->isComplete());
    }

    void TearDown() override
    {
        // The thread count is global, and a value set by one test would otherwise carry over into
        // the next.
        setBootstrapThreadCount(0);
        // Dropped before the base class takes down the study it was computed from.
        correction.reset();
        SimulatedStudyTest::TearDown();
    }

    // Factors of release 0, bin 0 at the four sites. The tests compare them with ==, so restoring
    // means the same doubles and not merely close ones.
    std::vector<double> factors() const
    {
        std::vector<double> values;
        for (int site = 1; site <= 4; ++site)
            values.push_back(correction->correction(0, 0, site));
        return values;
    }

    int datasetId = -1;
    NonParametricSurvivalFunction curve{0};
    SurvivalFunctionMap functions;
    std::unique_ptr<SingleReleaseStatistics> statistics;
    std::unique_ptr<SorelEnvironmentDb> environment;
    std::unique_ptr<SingleReleaseMapDb> releaseMap;
    std::unique_ptr<SingleReleaseTagLifeCorrection> correction;
    zor::ThreadRunner runner;
    // Declared after the runner whose address it takes, and so destroyed before it; the same holds
    // for the signal spy.
    VarianceBootstrapper bootstrapper{&runner};
    QSignalSpy status{&runner, &zor::ThreadRunner::status};
};

TEST_F(BootstrapWithCorrection, AddsTheTagLifeUncertaintyToTheModelVariance)
{
    const std::vector<double> pointFactors = factors();
    // A factor well below 1 shows that the correction really has an effect; with factors of 1 the
    // test would say little.
    EXPECT_LT(pointFactors.back(), 0.9);
    SingleReleaseLikelihood likelihood(datasetId, false, *releaseMap, *statistics, *correction);
    bootstrapper.setInputs(&likelihood, correction.get());
    bootstrapper.setIterations(8);
    bootstrapper.run();
    ASSERT_TRUE(bootstrapper.isComplete());
    // The last status emitted is the one that tells how the run ended.
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Done."));
    EXPECT_EQ(factors(), pointFactors);
    // Four sites give survival columns 1 to 3; the last reach enters only through lambda.
    for (int j = 1; j <= 3; ++j) {
        // Needed beside the next check, because infinity would also be greater than 0.
        EXPECT_TRUE(std::isfinite(bootstrapper.survivalFullVariance(0, j)));
        EXPECT_GT(bootstrapper.survivalFullVariance(0, j), 0.0);
        EXPECT_GT(bootstrapper.cumulativeSurvivalFullVariance(0, j), 0.0);
    }
}

TEST_F(BootstrapWithCorrection, ACancelRestoresThePointFactors)
{
    // One thread: the replicates' factors are then put into the correction itself, where the
    // hook sees them.
    setBootstrapThreadCount(1);
    const std::vector<double> pointFactors = factors();
    WatchedCorrection watched(*correction);
    SingleReleaseLikelihood likelihood(datasetId, false, *releaseMap, *statistics, watched);
    // Cancel in the middle of a replicate's fit, while its factors are in place.
    long replicateReads = -1;
    bool replicated = false;
    // The hook calls factors(), which reads the correction directly and not through watched, so it
    // neither recurses nor raises the count.
    watched.hook = [&](long reads) {
        // Notes the first read at which replicate factors are in place. The comparison stops once
        // that is known.
        if (replicateReads < 0 && factors() != pointFactors)
            replicateReads = reads;
        // If replicate factors first show at read 5000, the cancel comes at read 6001. The flag
        // makes it happen once.
        if (!replicated && replicateReads >= 0 && reads > replicateReads + 1000) {
            replicated = true;
            runner.setCanceled(true);
        }
    };
    // The likelihood reads through watched, while the bootstrapper changes the correction behind
    // it.
    bootstrapper.setInputs(&likelihood, correction.get());
    bootstrapper.setIterations(50);
    bootstrapper.run();
    // Without this the checks below could pass on a run that was never interrupted inside a
    // replicate.
    ASSERT_TRUE(replicated);
    EXPECT_EQ(status.last().at(0).toString(),
              QStringLiteral("Full variance calculuation canceled."));
    EXPECT_EQ(factors(), pointFactors);
    EXPECT_FALSE(bootstrapper.isComplete());
}

} // namespace
