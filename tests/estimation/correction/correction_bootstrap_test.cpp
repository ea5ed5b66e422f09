#include "CorrectionTest.h"

#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SingleReleaseTagLifeCorrection.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace sorel;

namespace {

class SingleBootstrapTest : public CorrectionTest {
protected:
    void SetUp() override
    {
        CorrectionTest::SetUp();
        loadCorrectionStudy(QStringLiteral("single"), 0, false);
    }
    void TearDown() override
    {
        setBootstrapThreadCount(0);
        CorrectionTest::TearDown();
    }
    // A scripted curve counts its refits in the order they are made, which only one thread
    // keeps.
    static void refitOnOneThread() { setBootstrapThreadCount(1); }
};

// A curve whose refits succeed or fail as the script says, by the number of the refit.
class ScriptedCurve : public SurvivalFunction {
public:
    explicit ScriptedCurve(std::function<bool(int)> succeeds)
        : SurvivalFunction(0), succeeds_(std::move(succeeds))
    {
    }
    QString name() const override { return QStringLiteral("Scripted"); }
    QStringList parameterNames() const override { return {}; }
    QVector<double> parameters() const override { return {}; }
    QVector<double> parameterVariances() const override { return {}; }
    zor::Matrix<double> covariance() const override { return {}; }
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        return std::make_unique<ScriptedCurve>(*this);
    }
    double value(double t) const override { return std::exp(-t / 20.0); }
    void fitAndStore(const QVector<double>&) override {}
    bool fit(const QVector<double>&) override
    {
        if (succeeds_(++fits))
            return true;
        errorText_ = QStringLiteral("scripted failure");
        return false;
    }
    void restore() override { ++restores; }
    double meanTagLife() const override { return 20.0; }
    double meanTagLifeStandardError() const override { return 0.0; }
    double logLikelihood() const override { return 0.0; }

    int fits = 0;
    int restores = 0;

private:
    std::function<bool(int)> succeeds_;
};

// An empirical curve that keeps every sample it is fitted to, in order, and fails the fit of
// the number given (counted from 0).
class RecordingCurve : public NonParametricSurvivalFunction {
public:
    RecordingCurve() : NonParametricSurvivalFunction(0) {}
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        return std::make_unique<RecordingCurve>(*this);
    }
    bool fit(const QVector<double>& times) override
    {
        samples.append(times);
        if (samples.size() - 1 == failing) {
            errorText_ = QStringLiteral("recorded failure");
            return false;
        }
        return NonParametricSurvivalFunction::fit(times);
    }

    int failing = -1;
    QVector<QVector<double>> samples;
};

} // namespace

// Expected values: make_studies.py reproduces both bootstraps draw by draw from the seed with
// the generator's own algorithm, and combines them with lot A's closed-form capture
// probabilities (1 at S1 and S2, 0.8 at S3, lambda 0.8 at S4, worked by hand).
TEST_F(SingleBootstrapTest, VariancesAndCovariancesFromBothBootstraps)
{
    runCorrection();
    const QVector<QStringList> variances =
        expected(QStringLiteral("variance"), QStringLiteral("single"));
    ASSERT_EQ(4, variances.size());
    for (const QStringList& line : variances) {
        const double value = line[2].toDouble();
        EXPECT_NEAR(value, variance(line[0], line[1]), 1e-10 * value)
            << line.join(' ').toStdString();
    }
    const QVector<QStringList> covariances =
        expected(QStringLiteral("covariance"), QStringLiteral("single"));
    ASSERT_EQ(6, covariances.size());
    for (const QStringList& line : covariances) {
        const double value = line[4].toDouble();
        EXPECT_NEAR(value, covariance(line[0], line[1], line[2], line[3]), 1e-10 * value)
            << line.join(' ').toStdString();
        EXPECT_NEAR(value, covariance(line[2], line[3], line[0], line[1]), 1e-10 * value);
    }
    // Capture 1 at S1: the combined variance is the tag-life bootstrap's alone, which the point
    // factor's curve, restored after the bootstraps, does not change.
    EXPECT_NEAR(0.94444444444444464, factor(QStringLiteral("A"), QStringLiteral("S1")), 1e-14);
}

TEST_F(SingleBootstrapTest, FittedCurvesGiveTheSameVariancesFromTheSameSeed)
{
    Weibull2ParamSurvivalFunction weibull(0);
    weibull.fitAndStore(failureTimes);
    functions[curveDataset] = &weibull;
    const QVector<double> fitted = weibull.parameters();

    runCorrection();
    const TagLifeCorrection::CellMap first = correction->variances();
    const TagLifeCorrection::PairMap firstCovariances = correction->covariances();
    EXPECT_EQ(fitted, weibull.parameters());
    for (const auto& [cell, value] : first)
        EXPECT_GT(value, 0.0);

    TagLifeCorrectionsController().clear();
    zor::Random::instance().seed(seed);
    rebuild();
    runCorrection();
    EXPECT_EQ(first, correction->variances());
    EXPECT_EQ(firstCovariances, correction->covariances());

    TagLifeCorrectionsController().clear();
    zor::Random::instance().seed(seed + 1);
    rebuild();
    runCorrection();
    EXPECT_NE(first, correction->variances());
}

TEST_F(SingleBootstrapTest, FortyNineFailedRefitsInARowAreTolerated)
{
    refitOnOneThread();
    // Every 50th refit succeeds after 49 failures.
    ScriptedCurve curve([](int fit) { return fit % 50 == 0; });
    functions[curveDataset] = &curve;
    runCorrection();
    EXPECT_EQ(2 * iterations * 50, curve.fits);
    EXPECT_GE(curve.restores, 1);
    EXPECT_EQ(4, rowCount("tag_life_correction_estimates"));
}

TEST_F(SingleBootstrapTest, FiftyFailedRefitsInARowRollTheRunBack)
{
    refitOnOneThread();
    const int usedBefore =
        SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt();
    // Three good refits, then failures only.
    ScriptedCurve curve([](int fit) { return fit <= 3; });
    functions[curveDataset] = &curve;
    try {
        runCorrection();
        ADD_FAILURE() << "no error";
    } catch (const NR3::NRError& error) {
        EXPECT_STREQ("Too many consecutive failures during taglife bootstrapping", error.message);
        EXPECT_EQ(1, error.code);
    }
    EXPECT_EQ(53, curve.fits);
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(QStringLiteral("none"),
              scalar("SELECT survival_curve FROM tag_life_datasets").toString());
    EXPECT_EQ(0, scalar("SELECT estimates_exist FROM tag_life_datasets").toInt());
    EXPECT_EQ(usedBefore,
              SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
}

TEST_F(SingleBootstrapTest, FullBootstrapFailuresNameTheDataset)
{
    refitOnOneThread();
    ScriptedCurve curve([](int fit) { return fit <= iterations; });
    functions[curveDataset] = &curve;
    try {
        runCorrection();
        ADD_FAILURE() << "no error";
    } catch (const NR3::NRError& error) {
        EXPECT_STREQ("Too many consecutive failures during full bootstrapping for tags0",
                     error.message);
    }
    EXPECT_EQ(0, rowCount("tag_life_correction_variances"));
}

TEST_F(SingleBootstrapTest, ReplicatesReplaceTheFactorsUntilRestored)
{
    setLotActive(QStringLiteral("B"), false);
    rebuild();
    runCorrection();
    const TagLifeCorrection::CellMap point = correction->estimates();
    correction->saveEstimates();
    QString errorText;
    zor::RandomGenerator generator(1);
    ASSERT_TRUE(correction->replicateAll(generator, errorText));
    EXPECT_NE(point, correction->estimates());
    EXPECT_EQ(point.size(), correction->estimates().size());
    correction->restoreEstimates();
    EXPECT_EQ(point, correction->estimates());

    // A failed refit leaves the factors as they were and reports the fit's text.
    ScriptedCurve failing([](int) { return false; });
    functions[curveDataset] = &failing;
    rebuild();
    runCorrection(); // reads the stored results
    const TagLifeCorrection::CellMap stored = correction->estimates();
    correction->saveEstimates();
    EXPECT_FALSE(correction->replicateAll(generator, errorText));
    EXPECT_EQ(QStringLiteral("scripted failure"), errorText);
    EXPECT_EQ(stored, correction->estimates());
}

// Each attempt draws from a generator of its own: whether an attempt's refit fails or not, the
// attempt after it draws the same failure times and the same fish times, and the generator
// stands at the same place afterwards.
TEST_F(SingleBootstrapTest, AFailedAttemptDoesNotChangeWhatTheNextAttemptDraws)
{
    setLotActive(QStringLiteral("B"), false);
    RecordingCurve curve;
    curve.fitAndStore(failureTimes);
    functions[curveDataset] = &curve;
    rebuild();
    runCorrection();

    struct Second {
        QVector<double> sample;
        TagLifeCorrection::CellMap factors;
        zor::RandomGenerator after{0};
    };
    // Two attempts of the full bootstrap (one replicate) or of the variance bootstrap (a
    // replicate of every tag-life dataset), the first one failing or not.
    const auto twoAttempts = [&](bool firstFails, bool ofEveryDataset) {
        correction->saveEstimates();
        zor::Random::instance().seed(seed);
        curve.samples.clear();
        curve.failing = firstFails ? 0 : -1;
        QString text;
        const auto attempt = [&] {
            if (!ofEveryDataset)
                return correction->bootstrapReplicate(curveDataset);
            // An attempt of the variance bootstrap, on a generator seeded as its driver seeds it.
            zor::RandomGenerator generator(zor::Random::instance().next());
            return correction->replicateAll(generator, text);
        };
        EXPECT_EQ(!firstFails, attempt());
        EXPECT_TRUE(attempt());
        Second second{curve.samples.value(1), correction->estimates(),
                      zor::Random::instance().state()};
        correction->restoreEstimates();
        return second;
    };
    for (bool ofEveryDataset : {false, true}) {
        SCOPED_TRACE(ofEveryDataset ? "replicateAll" : "bootstrapReplicate");
        const Second afterSuccess = twoAttempts(false, ofEveryDataset);
        const Second afterFailure = twoAttempts(true, ofEveryDataset);
        ASSERT_EQ(failureTimes.size(), afterSuccess.sample.size());
        EXPECT_EQ(afterSuccess.sample, afterFailure.sample);
        EXPECT_NE(correction->estimates(), afterSuccess.factors);
        EXPECT_EQ(afterSuccess.factors, afterFailure.factors);
        EXPECT_TRUE(afterSuccess.after == afterFailure.after);
    }

    // The tag-life bootstrap: the refits after a failed one are those after a good one.
    refitOnOneThread();
    const auto samplesOfTheTagLifeBootstrap = [&](int failing) {
        zor::Random::instance().seed(seed);
        curve.samples.clear();
        curve.failing = failing;
        TagLifeCorrection::CellMap variances;
        TagLifeCorrection::PairMap covariances;
        correction->tagLifeBootstrap(variances, covariances);
        return curve.samples;
    };
    // Afterwards the generator stands right after the seed of the last attempt taken.
    const auto seedsDrawn = [](int count) {
        zor::RandomGenerator generator(seed);
        for (int i = 0; i < count; ++i)
            generator.next();
        return generator;
    };
    const QVector<QVector<double>> good = samplesOfTheTagLifeBootstrap(-1);
    EXPECT_TRUE(zor::Random::instance().state() == seedsDrawn(iterations));
    const QVector<QVector<double>> failed = samplesOfTheTagLifeBootstrap(2);
    EXPECT_TRUE(zor::Random::instance().state() == seedsDrawn(iterations + 1));
    ASSERT_EQ(iterations, good.size());
    ASSERT_EQ(iterations + 1, failed.size());
    EXPECT_EQ(good, failed.mid(0, iterations));
}

// A correction whose cells' capture probabilities the test sets.
class CaptureOverride : public SingleReleaseTagLifeCorrection {
public:
    using SingleReleaseTagLifeCorrection::SingleReleaseTagLifeCorrection;
    double cellEstimate(int binId, int siteId) const override
    {
        const auto found = captures.find({binId, siteId});
        return found == captures.end() ? SingleReleaseTagLifeCorrection::cellEstimate(binId, siteId)
                                       : found->second;
    }
    std::map<CorrectionCell, double> captures;
};

TEST_F(SingleBootstrapTest, CapturesOfTheCellsFromTheClosedFormRecords)
{
    setLotActive(QStringLiteral("B"), false);
    rebuild();
    runCorrection();
    const int a = lotBin(QStringLiteral("A"));
    EXPECT_EQ(1.0, correction->cellEstimate(a, releaseMap->siteId(0, 1)));
    EXPECT_EQ(1.0, correction->cellEstimate(a, releaseMap->siteId(0, 2)));
    EXPECT_NEAR(0.8, correction->cellEstimate(a, releaseMap->siteId(0, 3)), 1e-15);
    // The last site: lambda.
    EXPECT_NEAR(0.8, correction->cellEstimate(a, releaseMap->siteId(0, 4)), 1e-15);
    EXPECT_TRUE(std::isnan(correction->cellEstimate(a + 1000, releaseMap->siteId(0, 1))));
}

TEST_F(SingleBootstrapTest, CombinationOfTheTwoBootstraps)
{
    setLotActive(QStringLiteral("B"), false);
    rebuild();
    CaptureOverride override(*std::static_pointer_cast<SingleReleaseStatistics>(statistics),
                             *environment, *releaseMap);
    override.run(functions, CorrectionSettings::current(datasetId));
    const int a = lotBin(QStringLiteral("A"));
    const int s1 = releaseMap->siteId(0, 1);
    const int s2 = releaseMap->siteId(0, 2);
    const int s3 = releaseMap->siteId(0, 3);
    const int s4 = releaseMap->siteId(0, 4);
    override.captures = {{{a, s1}, std::numeric_limits<double>::quiet_NaN()},
                         {{a, s2}, 1.0},
                         {{a, s3}, 0.8},
                         {{a, s4}, 0.5}};

    const TagLifeCorrection::CellMap tagLife = {
        {{a, s1}, 0.01}, {{a, s2}, 0.02}, {{a, s3}, 0.03}, {{a, s4}, 0.05}};
    const TagLifeCorrection::CellMap full = {
        {{a, s1}, 0.04}, {{a, s2}, 0.07}, {{a, s3}, 0.08}, {{a, s4}, 0.04}};
    override.combineVariances(tagLife, full);
    EXPECT_EQ(0.0, override.variances().at({a, s1}));         // capture not a number
    EXPECT_DOUBLE_EQ(0.02, override.variances().at({a, s2})); // capture 1
    EXPECT_DOUBLE_EQ(0.03 + 0.2 * 0.05, override.variances().at({a, s3}));
    EXPECT_DOUBLE_EQ(0.05, override.variances().at({a, s4})); // full below tag-life

    const TagLifeCorrection::PairMap tagLifePairs = {{{{a, s3}, {a, s4}}, 0.002},
                                                     {{{a, s1}, {a, s2}}, 0.004}};
    const TagLifeCorrection::PairMap fullPairs = {{{{a, s3}, {a, s4}}, 0.012},
                                                  {{{a, s1}, {a, s2}}, 0.009}};
    override.combineCovariances(tagLifePairs, fullPairs);
    const double expected = 0.002 + 0.2 * 0.5 * 0.01;
    EXPECT_DOUBLE_EQ(expected, override.covariances().at({{a, s3}, {a, s4}}));
    EXPECT_DOUBLE_EQ(expected, override.covariances().at({{a, s4}, {a, s3}}));
    EXPECT_EQ(0.0, override.covariances().at({{a, s1}, {a, s2}}));
    EXPECT_EQ(0.0, override.covariances().at({{a, s2}, {a, s1}}));
}

// Fish without hold or pure travel rows (a study written before those tables were filled)
// give the full bootstrap nothing to draw: the factors keep their point values, so the full
// variance adds nothing to the tag-life variance.
TEST_F(SingleBootstrapTest, CellsWithoutHoldTimesAddNoFullBootstrapVariance)
{
    // make_studies.py: the tag-life bootstrap's variances alone. At S3 and S4 (capture 0.8)
    // they lie below the combined ones that hold and travel times give.
    const QVector<QStringList> tagLife =
        expected(QStringLiteral("taglife_variance"), QStringLiteral("single"));
    ASSERT_EQ(4, tagLife.size());
    const auto expectTagLifeVariancesOnly = [&](const char* without) {
        ASSERT_EQ(4u, correction->variances().size()) << without;
        for (const QStringList& line : tagLife) {
            const double value = line[2].toDouble();
            EXPECT_NEAR(value, variance(line[0], line[1]), 1e-10 * value)
                << without << ": " << line.join(' ').toStdString();
        }
    };
    setLotActive(QStringLiteral("B"), false);
    exec("DELETE FROM hold_times");
    rebuild();
    runCorrection();
    expectTagLifeVariancesOnly("without hold times");

    TagLifeCorrectionsController().clear();
    zor::Random::instance().seed(seed);
    exec("DELETE FROM pure_travel_times");
    rebuild();
    runCorrection();
    expectTagLifeVariancesOnly("without hold and travel times");
}
