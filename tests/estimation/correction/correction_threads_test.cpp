#include "CorrectionTest.h"

#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <cstdint>
#include <functional>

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
    // The generator's next value after the run: the runs drew exactly as much.
    std::uint64_t nextDraw = 0;
};

class CorrectionThreadsTest : public CorrectionTest {
protected:
    static void iterationsAre(int count)
    {
        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, count);
    }

    // One computing run of the correction on the given number of threads from the fixture's
    // seed, with the curve for every bin.
    Results runOn(int threads, SurvivalFunction& curve)
    {
        const ThreadCount count(threads);
        TagLifeCorrectionsController().clear();
        functions[curveDataset] = &curve;
        zor::Random::instance().seed(seed);
        rebuild();
        runCorrection();
        return {correction->estimates(), correction->variances(), correction->covariances(),
                zor::Random::instance().next()};
    }

    void expectIdenticalOnOneAndSeveralThreads(SurvivalFunction& curve)
    {
        const Results one = runOn(1, curve);
        ASSERT_FALSE(one.variances.empty());
        ASSERT_FALSE(one.covariances.empty());
        for (int threads : {2, 5}) {
            const Results several = runOn(threads, curve);
            // Exact comparisons: every value bit for bit.
            EXPECT_EQ(one.estimates, several.estimates) << threads << " threads";
            EXPECT_EQ(one.variances, several.variances) << threads << " threads";
            EXPECT_EQ(one.covariances, several.covariances) << threads << " threads";
            EXPECT_EQ(one.nextDraw, several.nextDraw) << threads << " threads";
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

// A refit that fails changes what the full bootstrap draws next (a failed replicate draws no
// fish times): the runs on several threads still follow the sequential draws.
TEST_F(CorrectionThreadsTest, FailedRefitsKeepTheSequentialDraws)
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
