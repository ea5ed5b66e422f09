#include "CorrectionTest.h"

#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <cmath>
#include <set>

using namespace sorel;

namespace {

class DesignCorrectionTest : public CorrectionTest {
protected:
    void expectFactors(const QString& study)
    {
        const QVector<QStringList> factors = expected(QStringLiteral("factor"), study);
        ASSERT_FALSE(factors.isEmpty());
        for (const QStringList& line : factors)
            EXPECT_NEAR(line[2].toDouble(), factor(line[0], line[1]), 1e-14)
                << study.toStdString() << ": " << line.join(' ').toStdString();
    }

    int siteId(const QString& name)
    {
        return scalar("SELECT id FROM sites WHERE dataset_id = " + std::to_string(datasetId) +
                      " AND name = '" + name.toStdString() + "'")
            .toInt();
    }

    bool hasPair(const QString& lot1, const QString& site1, const QString& lot2,
                 const QString& site2)
    {
        return correction->pairs().count(
            {{lotBin(lot1), siteId(site1)}, {lotBin(lot2), siteId(site2)}});
    }
};

} // namespace

// With the virtual release the V1 release's row starts at the first active site: there the
// factor is the mean of S(t); further down it is the mean of S(t) / S(v). Expected values:
// make_studies.py.
TEST_F(DesignCorrectionTest, SingleDesignWithTheVirtualRelease)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, true);
    runCorrection();
    EXPECT_EQ(0, position(QStringLiteral("A"), QStringLiteral("S1")).site);
    EXPECT_FALSE(correction->usesVirtualRelease(lotBin(QStringLiteral("A")), siteId("S1")));
    EXPECT_TRUE(correction->usesVirtualRelease(lotBin(QStringLiteral("A")), siteId("S2")));
    expectFactors(QStringLiteral("single_virtual"));
    // Cells at site indexes 0 to 3 for both lots, consecutive sites paired; one release, so no
    // pairs between releases.
    EXPECT_EQ(8u, correction->cells().size());
    EXPECT_EQ(6u, correction->pairs().size());
    EXPECT_TRUE(hasPair("A", "S1", "A", "S2"));
    EXPECT_FALSE(hasPair("A", "S1", "A", "S3"));
    // Site index 0 is seen from the actual release: everyone was detected at S1.
    EXPECT_EQ(1.0, correction->cellEstimate(lotBin(QStringLiteral("A")), siteId("S1")));
}

TEST_F(DesignCorrectionTest, SingleDesignPairsTheFirstBinsOfTwoV1Releases)
{
    loadCorrectionStudy(QStringLiteral("triple"), 0, true);
    // The single design's default puts only the first release in V1.
    insert("INSERT INTO groups_releases (group_id, release_id) VALUES (1, ?)",
           {releaseId(QStringLiteral("V1b"))});
    rebuild();
    runCorrection();
    ASSERT_EQ(2, releaseMap->releaseCount());
    // Five sites: for k = 1 to 3 the pairs (k, k), (k, k+1) and (k+1, k).
    const QStringList sites = {"S1", "S2", "S3", "S4", "S5"};
    int between = 0;
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(hasPair("a", sites[k], "b", sites[k]));
        EXPECT_TRUE(hasPair("a", sites[k], "b", sites[k + 1]));
        EXPECT_TRUE(hasPair("a", sites[k + 1], "b", sites[k]));
        between += 3;
    }
    EXPECT_FALSE(hasPair("a", "S1", "b", "S1"));
    EXPECT_EQ(static_cast<std::size_t>(2 * 4 + between), correction->pairs().size());
}

// Paired: R1 = Up (L1, L2), R2 = Low (L3, and L4 whose tags are inactive). At the first site
// each bin pairs with the later bins of its release and each R1 bin with every R2 bin; L4's
// cell there occurs only in pairs and, without active tags, is a no-data cell.
TEST_F(DesignCorrectionTest, PairedDesign)
{
    loadCorrectionStudy(QStringLiteral("paired"), 1, false);
    setLotActive(QStringLiteral("L4"), false);
    rebuild();
    runCorrection();
    expectFactors(QStringLiteral("paired"));
    EXPECT_EQ(9u, correction->cells().size());
    EXPECT_TRUE(hasPair("L1", "S1", "L2", "S1"));
    EXPECT_TRUE(hasPair("L1", "S1", "L3", "S1"));
    EXPECT_TRUE(hasPair("L1", "S1", "L4", "S1"));
    EXPECT_TRUE(hasPair("L2", "S1", "L3", "S1"));
    EXPECT_TRUE(hasPair("L3", "S1", "L4", "S1"));
    EXPECT_TRUE(hasPair("L1", "S2", "L1", "S3"));
    EXPECT_FALSE(hasPair("L1", "S1", "L1", "S3"));
    // 3 bins x 2 consecutive pairs + L1-L2, L1-L3, L1-L4, L2-L3, L2-L4, L3-L4.
    EXPECT_EQ(12u, correction->pairs().size());
    EXPECT_EQ(std::set<CorrectionCell>({{lotBin("L4"), siteId("S1")}}), correction->noDataCells());
    EXPECT_FALSE(correction->isComplete());
    EXPECT_EQ(-1.0, covariance("L1", "S1", "L4", "S1"));
    EXPECT_GT(covariance("L1", "S1", "L3", "S1"), 0.0);
}

// Two tag-life datasets: a replicate of one leaves the other's cells alone, and pairs across
// the two get covariance 0 in both orders.
TEST_F(DesignCorrectionTest, CellsOfAnotherTagLifeDatasetKeepTheirFactors)
{
    loadCorrectionStudy(QStringLiteral("paired"), 1, false);
    setLotActive(QStringLiteral("L4"), false);
    const int second = addTagLifeDataset({7, 9, 9.5, 10, 11, 12.5, 14, 15.5, 17, 19, 22, 26});
    mapLot(QStringLiteral("L3"), second);
    addNonParametricCurve(second);
    rebuild();
    runCorrection();
    EXPECT_EQ(0.0, covariance("L1", "S1", "L3", "S1"));
    EXPECT_EQ(0.0, covariance("L3", "S1", "L1", "S1"));
    EXPECT_GT(covariance("L1", "S1", "L2", "S1"), 0.0);

    const TagLifeCorrection::CellMap point = correction->estimates();
    correction->saveEstimates();
    ASSERT_TRUE(correction->bootstrapReplicate(second));
    for (const auto& [cell, value] : point) {
        if (cell.bin == lotBin(QStringLiteral("L3")))
            continue;
        EXPECT_EQ(value, correction->estimates().at(cell));
    }
    EXPECT_NE(point.at({lotBin("L3"), siteId("S2")}),
              correction->estimates().at({lotBin("L3"), siteId("S2")}));
    correction->restoreEstimates();
    EXPECT_EQ(point, correction->estimates());
}

// Triple: V1 = V1a (lot a) and V1b (lot b), R2 (lot c), R3 (lot d), five active sites. R2's and
// R3's rows start at the third site: their cells are site indexes 1 to 3 (S3 to S5).
TEST_F(DesignCorrectionTest, TripleDesign)
{
    loadCorrectionStudy(QStringLiteral("triple"), 2, true);
    runCorrection();
    expectFactors(QStringLiteral("triple"));
    EXPECT_EQ(1, position(QStringLiteral("c"), QStringLiteral("S3")).site);
    EXPECT_EQ(3, position(QStringLiteral("c"), QStringLiteral("S5")).site);
    EXPECT_EQ(-1.0, factor(QStringLiteral("c"), QStringLiteral("S2")));
    EXPECT_EQ(5u + 5u + 3u + 3u, correction->cells().size());
    // Consecutive pairs 4 + 4 + 2 + 2, and the six pairs of the four bins at the end of their
    // release's first reach: S2 for the V1 bins, S3 for R2 and R3.
    EXPECT_EQ(18u, correction->pairs().size());
    EXPECT_TRUE(hasPair("a", "S2", "b", "S2"));
    EXPECT_TRUE(hasPair("a", "S2", "c", "S3"));
    EXPECT_TRUE(hasPair("b", "S2", "d", "S3"));
    EXPECT_TRUE(hasPair("c", "S3", "d", "S3"));
    EXPECT_TRUE(hasPair("a", "S1", "a", "S2"));
    EXPECT_TRUE(correction->isComplete());
    for (const auto& [cell, variance] : correction->variances())
        EXPECT_GE(variance, 0.0);
}

namespace {

struct StoredDesignCase {
    const char* name;
    const char* study;
    int studyType;
    bool usingVirtualRelease;
    const char* inactiveLot; // or none
    bool secondV1Release;    // V1b joins V1, so that the single design pairs two releases' bins
};

class StoredDesignTest : public DesignCorrectionTest,
                         public ::testing::WithParamInterface<StoredDesignCase> {};

} // namespace

// A correction just stored is whole in every design, so that the next run reads it back instead
// of building it again: the same results, and the iteration count of the stored run.
TEST_P(StoredDesignTest, TheStoredCorrectionIsReadBack)
{
    const StoredDesignCase& c = GetParam();
    loadCorrectionStudy(QString::fromUtf8(c.study), c.studyType, c.usingVirtualRelease);
    if (c.inactiveLot)
        setLotActive(QString::fromUtf8(c.inactiveLot), false);
    if (c.secondV1Release)
        insert("INSERT INTO groups_releases (group_id, release_id) VALUES (1, ?)",
               {releaseId(QStringLiteral("V1b"))});
    rebuild();
    if (c.secondV1Release) {
        ASSERT_EQ(2, releaseMap->releaseCount());
    }
    runCorrection();
    ASSERT_TRUE(correction->isStored());
    const TagLifeCorrection::CellMap estimates = correction->estimates();
    const TagLifeCorrection::CellMap variances = correction->variances();
    const TagLifeCorrection::PairMap covariances = correction->covariances();
    const std::set<CorrectionCell> noData = correction->noDataCells();
    ASSERT_FALSE(covariances.empty());

    SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 7);
    rebuild();
    runCorrection();
    EXPECT_TRUE(correction->isStored());
    EXPECT_EQ(iterations, correction->iterations());
    EXPECT_EQ(iterations,
              SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
    EXPECT_EQ(noData, correction->noDataCells());
    ASSERT_EQ(estimates.size(), correction->estimates().size());
    for (const auto& [cell, value] : estimates)
        EXPECT_NEAR(value, correction->estimates().at(cell), 1e-14 * value);
    ASSERT_EQ(variances.size(), correction->variances().size());
    for (const auto& [cell, value] : variances)
        EXPECT_NEAR(value, correction->variances().at(cell), 1e-14 * value);
    ASSERT_EQ(covariances.size(), correction->covariances().size());
    for (const auto& [pair, value] : covariances)
        EXPECT_NEAR(value, correction->covariances().at(pair), 1e-14 * std::fabs(value));
}

INSTANTIATE_TEST_SUITE_P(
    Designs, StoredDesignTest,
    ::testing::Values(StoredDesignCase{"Single", "single", 0, false, nullptr, false},
                      StoredDesignCase{"SingleVirtualRelease", "single", 0, true, nullptr, false},
                      StoredDesignCase{"SingleWithTwoV1Releases", "triple", 0, true, nullptr, true},
                      StoredDesignCase{"PairedWithAnInactivePartner", "paired", 1, false, "L4",
                                       false},
                      StoredDesignCase{"Triple", "triple", 2, true, nullptr, false}),
    [](const ::testing::TestParamInfo<StoredDesignCase>& info) { return info.param.name; });
