#include "CorrectionTest.h"

#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <cmath>

using namespace sorel;

namespace {

const QStringList sites = {"S1", "S2", "S3", "S4"};

// correction_single.csv: release Rel1 with lot A (12 fish; two miss S3, two others miss S4, so
// ten times at each of S3 and S4) and lot B (9 fish, seen everywhere), sites S1 to S4.
class SingleCorrectionTest : public CorrectionTest {
protected:
    void SetUp() override
    {
        CorrectionTest::SetUp();
        loadCorrectionStudy(QStringLiteral("single"), 0, false);
    }
};

} // namespace

TEST(TagLifeCorrectionFixedAtOne, FactorsOfOneWithoutVariance)
{
    const TagLifeCorrectionFixedAtOne correction;
    EXPECT_EQ(1.0, correction.correction(0, 0, 1));
    EXPECT_EQ(1.0, correction.correction(3, 2, 0));
    EXPECT_EQ(0.0, correction.correctionVariance(0, 0, 1));
    EXPECT_EQ(0.0, correction.correctionCovariance(0, 0, 1, 1, 0, 2));
    EXPECT_TRUE(correction.isComplete());
}

// Without the virtual release a bin has cells at site indexes 1 to 4 and every two of them
// are paired; lot B's nine times per cell make all its cells no-data cells.
TEST_F(SingleCorrectionTest, CellsPairsAndNoDataCells)
{
    runCorrection();
    EXPECT_EQ(8u, correction->cells().size());
    EXPECT_EQ(12u, correction->pairs().size());
    EXPECT_EQ(4u, correction->noDataCells().size());
    EXPECT_FALSE(correction->isComplete());
    for (const QString& site : sites) {
        const Position a = position(QStringLiteral("A"), site);
        EXPECT_GE(a.site, 1);
        EXPECT_TRUE(correction->noDataCells().count(
            {lotBin(QStringLiteral("B")), releaseMap->siteId(0, a.site)}));
        EXPECT_EQ(-1.0, factor(QStringLiteral("B"), site));
        EXPECT_EQ(-1.0, variance(QStringLiteral("B"), site));
        EXPECT_EQ(-1.0, covariance(QStringLiteral("A"), site, QStringLiteral("B"), site));
    }
    // Site index 0 stands for the release: no cell.
    EXPECT_EQ(-1.0, correction->correction(0, 0, 0));
}

// Expected factors: make_studies.py, the mean over each cell's fish of the non-parametric
// curve at the fish's activation-to-site time. S3 and S4 have exactly ten times.
TEST_F(SingleCorrectionTest, FactorsAreMeanSurvivalOverTheCellsTravelTimes)
{
    runCorrection();
    const QVector<QStringList> factors =
        expected(QStringLiteral("factor"), QStringLiteral("single"));
    ASSERT_EQ(4, factors.size());
    for (const QStringList& line : factors)
        EXPECT_NEAR(line[2].toDouble(), factor(line[0], line[1]), 1e-14)
            << line.join(' ').toStdString();
}

TEST_F(SingleCorrectionTest, CompleteOnceTheShortLotIsInactive)
{
    setLotActive(QStringLiteral("B"), false);
    rebuild();
    runCorrection();
    EXPECT_TRUE(correction->isComplete());
    EXPECT_EQ(4u, correction->cells().size());
    EXPECT_EQ(6u, correction->pairs().size());
}

TEST_F(SingleCorrectionTest, ResultsAreStoredInOneRunAndReadBackNextTime)
{
    runCorrection();
    EXPECT_EQ(4, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(4, rowCount("tag_life_correction_variances"));
    EXPECT_EQ(12, rowCount("tag_life_correction_covariances"));
    EXPECT_EQ(4, rowCount("tagLife_correction_no_data"));
    EXPECT_EQ(QStringLiteral("Nonparametric"),
              scalar("SELECT survival_curve FROM tag_life_datasets").toString());
    EXPECT_EQ(0, scalar("SELECT truncation_count FROM tag_life_datasets").toInt());
    EXPECT_EQ(1, scalar("SELECT estimates_exist FROM tag_life_datasets").toInt());
    EXPECT_EQ(iterations,
              SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());

    const TagLifeCorrection::CellMap estimates = correction->estimates();
    const TagLifeCorrection::CellMap variances = correction->variances();
    const TagLifeCorrection::PairMap covariances = correction->covariances();
    const std::set<CorrectionCell> noData = correction->noDataCells();

    // The next correction reads the tables: it computes nothing and writes nothing.
    SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 7);
    rebuild();
    runCorrection();
    EXPECT_TRUE(correction->cells().empty());
    EXPECT_EQ(iterations, correction->iterations());
    EXPECT_EQ(4, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(noData, correction->noDataCells());
    ASSERT_EQ(estimates.size(), correction->estimates().size());
    for (const auto& [cell, value] : estimates)
        EXPECT_NEAR(value, correction->estimates().at(cell), 1e-14 * value);
    for (const auto& [cell, value] : variances)
        EXPECT_NEAR(value, correction->variances().at(cell), 1e-14 * value);
    ASSERT_EQ(covariances.size(), correction->covariances().size());
    for (const auto& [pair, value] : covariances)
        EXPECT_NEAR(value, correction->covariances().at(pair), 1e-14 * std::fabs(value));
    EXPECT_NEAR(estimates.begin()->second, factor(QStringLiteral("A"), QStringLiteral("S1")),
                1e-14);
    EXPECT_FALSE(correction->isComplete());

    // Emptying the tables makes the next correction compute again.
    TagLifeCorrectionsController().clear();
    rebuild();
    runCorrection();
    EXPECT_EQ(8u, correction->cells().size());
    EXPECT_EQ(7, SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
}
