#include "CorrectionTest.h"

#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"
#include "framework/db/TableData.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace sorel;

namespace {

// Puts the bootstraps back on every core however a test ends.
struct ThreadCount {
    explicit ThreadCount(int threads) { setBootstrapThreadCount(threads); }
    ~ThreadCount() { setBootstrapThreadCount(0); }
};

// A two-parameter Weibull whose refits fail, or throw as an optimizer that gives up does, as the
// rule says of the sample: a rule of the sample alone gives the same outcome on any thread.
class RuledWeibull : public Weibull2ParamSurvivalFunction {
public:
    enum Outcome { Fit, Fail, Throw };
    using Rule = std::function<Outcome(const QVector<double>&)>;

    explicit RuledWeibull(Rule rule) : Weibull2ParamSurvivalFunction(0), rule_(std::move(rule)) {}
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        return std::make_unique<RuledWeibull>(*this);
    }
    bool fit(const QVector<double>& times) override
    {
        switch (rule_(times)) {
        case Fail:
            errorText_ = QStringLiteral("ruled failure");
            return false;
        case Throw:
            throw NR3::NRError("ruled optimizer error", 3);
        case Fit:
            break;
        }
        return Weibull2ParamSurvivalFunction::fit(times);
    }

private:
    Rule rule_;
};

struct Results {
    TagLifeCorrection::CellMap estimates;
    TagLifeCorrection::CellMap variances;
    TagLifeCorrection::PairMap covariances;
    // Every row of the four correction tables, in storage order.
    std::vector<std::vector<double>> stored;
    // Where the generator stands after the run: the runs drew exactly as much.
    zor::RandomGenerator after{0};
};

// Each bootstrap alone, after a run that set the correction up.
struct BootstrapResults {
    TagLifeCorrection::CellMap variances;
    TagLifeCorrection::PairMap covariances;
    zor::RandomGenerator after{0};
};

class CorrectionThreadsTest : public CorrectionTest {
protected:
    static void iterationsAre(int count)
    {
        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, count);
    }

    // One computing run of the correction on the given number of threads from the fixture's
    // seed, with the curve for every bin, telling progress (when given) of its replicates.
    Results runOn(int threads, SurvivalFunction& curve,
                  const TagLifeCorrection::Progress& progress = {})
    {
        const ThreadCount count(threads);
        TagLifeCorrectionsController().clear();
        functions[curveDataset] = &curve;
        zor::Random::instance().seed(seed);
        rebuild();
        correction->setProgress(progress);
        runCorrection();
        return {correction->estimates(), correction->variances(), correction->covariances(),
                storedRows(), zor::Random::instance().state()};
    }

    std::vector<std::vector<double>> storedRows()
    {
        std::vector<std::vector<double>> rows;
        for (const char* table :
             {"tag_life_correction_estimates", "tag_life_correction_variances",
              "tag_life_correction_covariances", "tagLife_correction_no_data"}) {
            zor::TableData data(db(), std::string("SELECT * FROM ") + table + " ORDER BY id");
            for (int row = 0; row < data.rows(); ++row) {
                rows.emplace_back();
                // After the row id.
                for (int column = 1; column < data.columns(); ++column)
                    rows.back().push_back(data.doubleValue(row, column));
            }
        }
        return rows;
    }

    // The tag-life bootstrap (tagLife) or the full bootstrap alone on the given number of
    // threads, from the fixture's seed, after a run on every core.
    BootstrapResults bootstrapOn(int threads, SurvivalFunction& curve, bool tagLife)
    {
        runOn(0, curve);
        const ThreadCount count(threads);
        zor::Random::instance().seed(seed);
        BootstrapResults results;
        if (tagLife)
            correction->tagLifeBootstrap(results.variances, results.covariances);
        else
            correction->fullBootstrap(results.variances, results.covariances);
        results.after = zor::Random::instance().state();
        return results;
    }

    void expectIdenticalOnOneAndSeveralThreads(SurvivalFunction& curve)
    {
        const Results one = runOn(1, curve);
        ASSERT_FALSE(one.variances.empty());
        ASSERT_FALSE(one.covariances.empty());
        ASSERT_FALSE(one.stored.empty());
        for (int threads : {2, 5}) {
            const Results several = runOn(threads, curve);
            // Exact comparisons: every value bit for bit.
            EXPECT_EQ(one.estimates, several.estimates) << threads << " threads";
            EXPECT_EQ(one.variances, several.variances) << threads << " threads";
            EXPECT_EQ(one.covariances, several.covariances) << threads << " threads";
            EXPECT_EQ(one.stored, several.stored) << threads << " threads";
            EXPECT_TRUE(one.after == several.after) << threads << " threads";
        }
        for (bool tagLife : {true, false}) {
            SCOPED_TRACE(tagLife ? "tag-life bootstrap" : "full bootstrap");
            const BootstrapResults alone = bootstrapOn(1, curve, tagLife);
            ASSERT_FALSE(alone.variances.empty());
            EXPECT_TRUE(alone.after != zor::RandomGenerator(seed));
            for (int threads : {2, 5}) {
                const BootstrapResults several = bootstrapOn(threads, curve, tagLife);
                EXPECT_EQ(alone.variances, several.variances) << threads << " threads";
                EXPECT_EQ(alone.covariances, several.covariances) << threads << " threads";
                EXPECT_TRUE(alone.after == several.after) << threads << " threads";
            }
        }
    }
};

} // namespace

TEST_F(CorrectionThreadsTest, BothBootstrapsGiveTheSameValuesOnAnyNumberOfThreads)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, false);
    iterationsAre(60);
    Weibull2ParamSurvivalFunction weibull(0);
    weibull.fitAndStore(failureTimes);
    expectIdenticalOnOneAndSeveralThreads(weibull);
}

TEST_F(CorrectionThreadsTest, VirtualReleaseDesignGivesTheSameValuesOnAnyNumberOfThreads)
{
    loadCorrectionStudy(QStringLiteral("triple"), 2, true);
    iterationsAre(60);
    Weibull2ParamSurvivalFunction weibull(0);
    weibull.fitAndStore(failureTimes);
    expectIdenticalOnOneAndSeveralThreads(weibull);
}

// The progress told while the bootstraps run changes nothing: every value, the stored rows and
// the generator afterwards are those of a run on one thread told nothing, on any number of
// threads. It counts the replicates of both bootstraps, 60 of each, from none to all (the
// tag-life bootstrap's all told before the full one's), on the run's thread, never going back.
TEST_F(CorrectionThreadsTest, ProgressChangesNoResult)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, false);
    iterationsAre(60);
    Weibull2ParamSurvivalFunction weibull(0);
    weibull.fitAndStore(failureTimes);
    const Results quiet = runOn(1, weibull);
    ASSERT_FALSE(quiet.variances.empty());
    for (int threads : {1, 2, 5}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::pair<int, int>> told;
        bool onCaller = true;
        const Results reported = runOn(threads, weibull, [&](int done, int total) {
            onCaller = onCaller && std::this_thread::get_id() == caller;
            told.emplace_back(done, total);
        });
        EXPECT_EQ(quiet.estimates, reported.estimates);
        EXPECT_EQ(quiet.variances, reported.variances);
        EXPECT_EQ(quiet.covariances, reported.covariances);
        EXPECT_EQ(quiet.stored, reported.stored);
        EXPECT_TRUE(quiet.after == reported.after);
        EXPECT_TRUE(onCaller);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(std::make_pair(0, 120), told.front());
        EXPECT_EQ(std::make_pair(120, 120), told.back());
        EXPECT_NE(told.end(), std::find(told.begin(), told.end(), std::make_pair(60, 120)));
        for (std::size_t i = 1; i < told.size(); ++i) {
            EXPECT_EQ(120, told[i].second);
            EXPECT_LE(told[i - 1].first, told[i].first) << i;
        }
    }
}

// Failed refits count in attempt order: the runs on several threads fail and keep the same
// attempts as the run on one.
TEST_F(CorrectionThreadsTest, FailedRefitsCountInAttemptOrder)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, false);
    iterationsAre(60);
    // About one sample in three starts with one of the five smallest failure times.
    RuledWeibull curve([](const QVector<double>& sample) {
        return sample[0] <= 10.5 ? RuledWeibull::Fail : RuledWeibull::Fit;
    });
    curve.fitAndStore(failureTimes);
    expectIdenticalOnOneAndSeveralThreads(curve);
}

// Nearly every refit fails: the fiftieth failure in a row ends the run at the same attempt on
// any number of threads, with the generator after that attempt's seed.
TEST_F(CorrectionThreadsTest, FiftyFailuresInARowEndTheRunAtTheSameAttempt)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, false);
    RuledWeibull curve([](const QVector<double>& sample) {
        return sample[0] == 25.0 && sample[1] == 25.0 ? RuledWeibull::Fit : RuledWeibull::Fail;
    });
    curve.fitAndStore(failureTimes);
    functions[curveDataset] = &curve;
    std::vector<zor::RandomGenerator> ends;
    for (int threads : {1, 2, 5}) {
        const ThreadCount count(threads);
        TagLifeCorrectionsController().clear();
        zor::Random::instance().seed(seed);
        rebuild();
        try {
            runCorrection();
            ADD_FAILURE() << "no error on " << threads << " threads";
        } catch (const NR3::NRError& error) {
            EXPECT_STREQ("Too many consecutive failures during taglife bootstrapping",
                         error.message);
        }
        ends.push_back(zor::Random::instance().state());
    }
    EXPECT_TRUE(ends[0] == ends[1]);
    EXPECT_TRUE(ends[0] == ends[2]);
}

// An optimizer that gives up on a refit ends the run: rolled back, the error passed on, the
// iterations used unchanged and the curve back at its own fit.
TEST_F(CorrectionThreadsTest, OptimizerErrorInARefitRollsTheRunBack)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, false);
    const int usedBefore =
        SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt();
    struct Case {
        const char* bootstrap;
        int threads;
        RuledWeibull::Rule rule;
    };
    // The tag-life bootstrap's samples are drawn first; the full bootstrap's after
    // `iterations` good refits, which only a count of the refits on one thread can tell.
    int refits = 0;
    const Case cases[] = {
        {"tag-life", 1, [](const QVector<double>&) { return RuledWeibull::Throw; }},
        {"tag-life", 4,
         [](const QVector<double>& s) {
             return s[0] == 25.0 ? RuledWeibull::Throw : RuledWeibull::Fit;
         }},
        {"full", 1, [&refits](const QVector<double>&) {
             return ++refits > iterations ? RuledWeibull::Throw : RuledWeibull::Fit;
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bootstrap);
        const ThreadCount count(c.threads);
        refits = 0;
        RuledWeibull curve(c.rule);
        curve.fitAndStore(failureTimes);
        const QVector<double> fitted = curve.parameters();
        functions[curveDataset] = &curve;
        zor::Random::instance().seed(seed);
        rebuild();
        try {
            runCorrection();
            ADD_FAILURE() << "no error";
        } catch (const NR3::NRError& error) {
            EXPECT_STREQ("ruled optimizer error", error.message);
            EXPECT_EQ(3, error.code);
        }
        EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
        EXPECT_EQ(0, rowCount("tag_life_correction_variances"));
        EXPECT_EQ(0, scalar("SELECT estimates_exist FROM tag_life_datasets").toInt());
        EXPECT_EQ(QStringLiteral("none"),
                  scalar("SELECT survival_curve FROM tag_life_datasets").toString());
        EXPECT_EQ(usedBefore,
                  SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
        EXPECT_EQ(fitted, curve.parameters());
    }
}
