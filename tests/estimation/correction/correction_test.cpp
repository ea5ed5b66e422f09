#include "CorrectionTest.h"

#include "../../studydb/support/DatabaseLock.h"
#include "../../studydb/support/StepRefusal.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"

#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <cmath>
#include <memory>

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
    EXPECT_EQ(iterations,
              SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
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

// A correction read back from the tables redraws, in its replicates, the cells of the bins that
// were mapped to its curve when it ran, as a computed one evaluates them.
TEST_F(SingleCorrectionTest, ReplicatesDrawTheBinsMappedWhenTheCorrectionRan)
{
    runCorrection();
    rebuild();
    runCorrection();
    ASSERT_TRUE(correction->isStored());
    exec("UPDATE bins SET tag_life_dataset_id = 0");

    correction->saveEstimates();
    const TagLifeCorrection::CellMap points = correction->estimates();
    ASSERT_TRUE(correction->bootstrapReplicate(curveDataset));
    EXPECT_NE(points, correction->estimates());
    correction->restoreEstimates();
    EXPECT_EQ(points, correction->estimates());
}

// A correction stored without some of its factors (a failed insert once committed with the
// rest) is not read back with -1 in their place: it is built again and replaces the tables.
TEST_F(SingleCorrectionTest, AStoredCorrectionShortOfAFactorIsBuiltAgain)
{
    runCorrection();
    const TagLifeCorrection::CellMap estimates = correction->estimates();
    ASSERT_EQ(4u, estimates.size());
    exec("DELETE FROM tag_life_correction_estimates WHERE id = (SELECT MIN(id) FROM "
         "tag_life_correction_estimates)");

    rebuild();
    runCorrection();
    EXPECT_TRUE(correction->isStored());
    EXPECT_EQ(8u, correction->cells().size());
    EXPECT_EQ(estimates, correction->estimates());
    for (const QString& site : {QStringLiteral("S1"), QStringLiteral("S4")})
        EXPECT_LT(0.0, factor(QStringLiteral("A"), site)) << site.toStdString();
    EXPECT_EQ(4, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(4, rowCount("tag_life_correction_variances"));
    EXPECT_EQ(12, rowCount("tag_life_correction_covariances"));
    EXPECT_EQ(4, rowCount("tagLife_correction_no_data"));
}

// A stored correction is read back only whole. A missing variance or covariance row (a study
// written while a failed insert could be committed with the rest), or a read of the tables that
// the connection gives up on part way, makes the next run build the correction again and replace
// the tables, never read -1 in a missing value's place.
TEST_F(SingleCorrectionTest, AStoredCorrectionNotWholeIsBuiltAgain)
{
    const struct {
        const char* name;
        const char* deleted;     // a row that is gone, or none
        const char* refusedRead; // a read that fails after its first row, or none
    } cases[] = {
        {"variance",
         "DELETE FROM tag_life_correction_variances WHERE id = (SELECT MIN(id) "
         "FROM tag_life_correction_variances)",
         nullptr},
        {"covariance",
         "DELETE FROM tag_life_correction_covariances WHERE id = (SELECT MAX(id) "
         "FROM tag_life_correction_covariances)",
         nullptr},
        {"read of the covariances", nullptr, "from tag_life_correction_covariances join"},
        {"read of the no-data marks", nullptr, "from tagLife_correction_no_data join"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, iterations);
        TagLifeCorrectionsController().clear();
        rebuild();
        runCorrection();
        const TagLifeCorrection::CellMap estimates = correction->estimates();
        if (c.deleted)
            exec(c.deleted);
        std::unique_ptr<StepRefusal> refusal;
        if (c.refusedRead)
            refusal = std::make_unique<StepRefusal>(db(), c.refusedRead, 2);

        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 7);
        rebuild();
        runCorrection();
        if (refusal) {
            EXPECT_TRUE(refusal->refused());
        }
        EXPECT_TRUE(correction->isStored());
        EXPECT_EQ(7, correction->iterations());
        EXPECT_EQ(7, SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
        EXPECT_EQ(estimates, correction->estimates());
        for (const QString& site : sites) {
            EXPECT_LT(0.0, variance(QStringLiteral("A"), site)) << site.toStdString();
            for (const QString& other : sites) {
                if (other != site) {
                    EXPECT_NE(-1.0,
                              covariance(QStringLiteral("A"), site, QStringLiteral("A"), other))
                        << site.toStdString() << " " << other.toStdString();
                }
            }
        }
        EXPECT_EQ(4, rowCount("tag_life_correction_estimates"));
        EXPECT_EQ(4, rowCount("tag_life_correction_variances"));
        EXPECT_EQ(12, rowCount("tag_life_correction_covariances"));
        EXPECT_EQ(4, rowCount("tagLife_correction_no_data"));
    }
}

namespace {

// How the store of a correction is refused: at its begin, at one factor, at the iteration
// count, or at its commit.
enum class StoreRefusal { OpenTransaction, RefusedFactor, RefusedIterationCount, ReadLocked };

struct StoreCase {
    const char* name;
    StoreRefusal refusal;
    const char* error; // part of the database's text
};

class RefusedStoreTest : public SingleCorrectionTest,
                         public ::testing::WithParamInterface<StoreCase> {
protected:
    // The four tables, the curves and their estimates flags, and the iteration count used.
    QString stored()
    {
        QStringList all;
        for (const char* table : {"tag_life_correction_estimates", "tag_life_correction_variances",
                                  "tag_life_correction_covariances", "tagLife_correction_no_data",
                                  "tag_life_datasets"}) {
            zor::TableData rows(db(), std::string("SELECT * FROM ") + table);
            for (int row = 0; row < rows.rows(); ++row) {
                QStringList cells;
                for (int column = 0; column < rows.columns(); ++column)
                    cells << rows.stringValue(row, column);
                all << cells.join(QLatin1Char(' '));
            }
        }
        all << scalar("SELECT value FROM settings WHERE key = "
                      "'tag_life_bootstrap_iterations_used'")
                   .toString();
        return all.join(QLatin1Char('\n'));
    }
    // Whether no transaction is open on the connection: a new one can begin.
    bool outsideTransactions() { return zor::SqliteTransaction(db()).begun() == 0; }
};

} // namespace

// A refused store writes nothing: the earlier correction stays whole with its curves and
// iteration count, the run says why and that its results are not stored, and the connection is
// left outside a transaction (or inside the one that was open, with nothing written in it).
TEST_P(RefusedStoreTest, LeavesTheEarlierCorrectionWhole)
{
    const StoreCase& c = GetParam();
    runCorrection();
    ASSERT_TRUE(correction->isStored());
    const QString before = stored();
    SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 7);
    rebuild();

    std::unique_ptr<DatabaseLock> lock;
    std::unique_ptr<zor::SqliteTransaction> open;
    switch (c.refusal) {
    case StoreRefusal::OpenTransaction:
        open = std::make_unique<zor::SqliteTransaction>(db());
        ASSERT_EQ(0, open->begun());
        break;
    case StoreRefusal::RefusedFactor:
        // The last of the four factors.
        exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tag_life_correction_estimates "
             "WHEN (SELECT COUNT(*) FROM tag_life_correction_estimates) = 3 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        break;
    case StoreRefusal::RefusedIterationCount:
        exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.settings "
             "WHEN NEW.key = 'tag_life_bootstrap_iterations_used' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        break;
    case StoreRefusal::ReadLocked:
        lock = std::make_unique<DatabaseLock>(databasePath(), DatabaseLock::Read, db());
        break;
    }
    correction->run(functions, CorrectionSettings::current(datasetId),
                    TagLifeCorrection::StoredTables::Replace);
    EXPECT_FALSE(correction->isStored());
    EXPECT_TRUE(correction->storeError().contains(QString::fromLatin1(c.error)))
        << correction->storeError().toStdString();
    EXPECT_EQ(before, stored());
    open.reset();
    EXPECT_TRUE(outsideTransactions());
    lock.reset();
    EXPECT_EQ(before, stored());
    EXPECT_EQ(iterations,
              SorelSettings::instance()->value(TagLifeBootstrapIterationsUsedKey).toInt());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedStoreTest,
    ::testing::Values(
        StoreCase{"OpenTransaction", StoreRefusal::OpenTransaction, "within a transaction"},
        StoreCase{"RefusedFactor", StoreRefusal::RefusedFactor, "refused"},
        StoreCase{"RefusedIterationCount", StoreRefusal::RefusedIterationCount, "refused"},
        StoreCase{"ReadLocked", StoreRefusal::ReadLocked, "database is locked"}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; });
