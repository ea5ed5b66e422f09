/*
 * Covers tag-life datasets with their failure times and fitted curve, and the four tables that
 * hold the results of a tag-life correction. Setting a curve marks its dataset as having
 * estimates; clearing the correction tables removes those marks as well, so rows and marks have to
 * change together or not at all. Many tests make the database refuse a step, by a trigger, a lock,
 * an open transaction or an interrupted read, and then check the returned code, the error text and
 * what is still stored. Writing calls answer 0 for success, while addDataset gives the new id or
 * -1.
 */
#include "../support/DatabaseLock.h"
#include "../support/StepRefusal.h"
#include "../support/StudyDbTest.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "studydb/queries/TagLifeCorrectionStore.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/queries/TagLifeDatasetsController.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

class TagLifeTest : public StudyDbTest {
protected:
    // Failure times go in by plain SQL, so the controllers are only tested on reading and deleting
    // them.
    void addTime(int tagLifeDataset, double time)
    {
        insert("INSERT INTO tag_life_data (tag_life_dataset_id, time) VALUES (?, ?)",
               {tagLifeDataset, time});
    }

    TagLifeDatasetsController datasets;
};

TEST_F(TagLifeTest, NewDatasetHasNoCurveYet)
{
    const int id = datasets.addDataset(QStringLiteral("lifetimes"));
    ASSERT_GT(id, 0);
    EXPECT_EQ(QStringLiteral("lifetimes"), datasets.name(id));
    // A dataset without a curve reads as the word none, whereas a missing dataset gives an empty
    // string.
    EXPECT_EQ(QStringLiteral("none"), datasets.curveName(id));
    // -1 tells a dataset that has no curve yet from one whose curve was stored with a truncation
    // of 0. The query needs no condition, as the table holds one row.
    EXPECT_EQ(-1, scalar("SELECT truncation_count FROM tag_life_datasets").toInt());
    EXPECT_FALSE(datasets.estimatesExist());
}

TEST_F(TagLifeTest, ADatasetThatCannotBeWrittenGivesMinusOne)
{
    // An earlier successful insert leaves an id behind on the connection, which must not be
    // returned for the refused one.
    ASSERT_GT(datasets.addDataset(QStringLiteral("earlier")), 0);
    exec("CREATE TRIGGER refuse BEFORE INSERT ON tag_life_datasets BEGIN SELECT RAISE(ABORT, "
         "'refused'); END");
    EXPECT_EQ(-1, datasets.addDataset(QStringLiteral("refused")));
}

TEST_F(TagLifeTest, MissingDatasetAnswers)
{
    EXPECT_EQ(0, datasets.firstId());
    EXPECT_EQ(0, datasets.count());
    EXPECT_FALSE(datasets.estimatesExist());
    // The name of a missing dataset is the single character U+FFFF and not an empty string, so a
    // caller cannot detect it with isEmpty.
    EXPECT_EQ(QString(QChar(0xFFFF)), datasets.name(5));
    EXPECT_EQ(QString(), datasets.curveName(5));
    EXPECT_TRUE(TagLifeDataController().failureTimes(5).isEmpty());
}

TEST_F(TagLifeTest, NamesAreKeyedByIdAndFirstIdIsTheSmallest)
{
    const int zebra = datasets.addDataset(QStringLiteral("zebra"));
    const int apple = datasets.addDataset(QStringLiteral("apple"));
    EXPECT_EQ(QList<int>({zebra, apple}), datasets.names().keys());
    EXPECT_EQ(2, datasets.count());
    EXPECT_EQ(zebra, datasets.firstId());
}

TEST_F(TagLifeTest, CurveIsStoredWithItsTruncationAndMarksEstimates)
{
    const int id = datasets.addDataset(QStringLiteral("t"));
    // Storing the curve also sets the estimates mark, with no separate call.
    EXPECT_EQ(0, datasets.setCurve(id, QStringLiteral("Weibull 3-parameter"), 2));
    EXPECT_EQ(QStringLiteral("Weibull 3-parameter"), datasets.curveName(id));
    EXPECT_EQ(2, scalar("SELECT truncation_count FROM tag_life_datasets").toInt());
    EXPECT_TRUE(datasets.estimatesExist());
    // The name is bound, so a quote in it is stored as it is.
    EXPECT_EQ(0, datasets.setCurve(id, QStringLiteral("O'Brien"), 0));
    EXPECT_EQ(QStringLiteral("O'Brien"), datasets.curveName(id));
    // The call names no dataset: it clears the mark wherever it is set.
    EXPECT_EQ(0, datasets.setEstimatesExist(0));
    EXPECT_FALSE(datasets.estimatesExist());
}

// The correction marks the datasets its lots are mapped to: stored estimates exist whichever of
// the datasets they are, the first or a later one.
TEST_F(TagLifeTest, EstimatesExistForAnyMarkedDataset)
{
    const int first = datasets.addDataset(QStringLiteral("weibull sample"));
    const int second = datasets.addDataset(QStringLiteral("vitality sample"));
    EXPECT_FALSE(datasets.estimatesExist());
    // Only the later dataset is marked here, so a check that looked at the first row alone would
    // answer false.
    EXPECT_EQ(0, datasets.setCurve(second, QStringLiteral("Vitality"), 0));
    EXPECT_TRUE(datasets.estimatesExist());
    EXPECT_EQ(0, datasets.setEstimatesExist(0));
    EXPECT_FALSE(datasets.estimatesExist());
    EXPECT_EQ(0, datasets.setCurve(first, QStringLiteral("Weibull2"), 0));
    EXPECT_TRUE(datasets.estimatesExist());
}

TEST_F(TagLifeTest, FailureTimesComeAscendingPerDataset)
{
    const int id = datasets.addDataset(QStringLiteral("t"));
    const int other = datasets.addDataset(QStringLiteral("u"));
    for (double time : {30.0, 12.5, 45.5})
        addTime(id, time);
    // The smallest time belongs to the other dataset and would come first if the query did not
    // filter.
    addTime(other, 1.0);
    EXPECT_EQ(QVector<double>({12.5, 30.0, 45.5}), TagLifeDataController().failureTimes(id));
}

TEST_F(TagLifeTest, RemovingADatasetRemovesItsFailureTimes)
{
    const int id = datasets.addDataset(QStringLiteral("t"));
    const int kept = datasets.addDataset(QStringLiteral("u"));
    addTime(id, 3.0);
    addTime(kept, 4.0);
    // The error text is optional; a caller that does not want it passes null.
    EXPECT_TRUE(datasets.removeDataset(id, nullptr));
    EXPECT_EQ(QList<int>({kept}), datasets.names().keys());
    // The remaining row is the time 4.0 of the kept dataset.
    EXPECT_EQ(1, rowCount("tag_life_data"));
}

// The dataset and its failure times go together: when the database refuses to delete the times,
// the dataset stays too, and the refusal's text comes back.
TEST_F(TagLifeTest, ARefusedDeletionRemovesNothing)
{
    const int id = datasets.addDataset(QStringLiteral("t"));
    addTime(id, 3.0);
    // The trigger blocks the deletion of the times and not that of the dataset, so the dataset
    // survives only if both deletions stand or fall together.
    exec("CREATE TRIGGER refuse BEFORE DELETE ON tag_life_data BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END");
    QString error;
    EXPECT_FALSE(datasets.removeDataset(id, &error));
    // The text is the trigger's own message, with nothing added.
    EXPECT_EQ(QStringLiteral("refused"), error);
    EXPECT_EQ(QList<int>({id}), datasets.names().keys());
    EXPECT_EQ(1, rowCount("tag_life_data"));
}

// Sets up two datasets with one release and one bin each. Correction rows name a bin and no
// dataset, so the second bin shows whether a query finds the right dataset through the bin's
// release.
class CorrectionsTest : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        bin = addBin(addRelease(dataset, QStringLiteral("r")), QStringLiteral("b"));
        otherBin = addBin(addRelease(addDataset(QStringLiteral("e")), QStringLiteral("r")),
                          QStringLiteral("b"));
    }

    // The rows a read text gives, each as its cells joined by blanks.
    QStringList rows(const std::string& sql)
    {
        zor::TableData data(db(), sql);
        QStringList result;
        for (int row = 0; row < data.rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < data.columns(); ++column)
                cells << data.stringValue(row, column);
            result << cells.join(QLatin1Char(' '));
        }
        return result;
    }

    int dataset = 0, bin = 0, otherBin = 0;
};

TEST_F(CorrectionsTest, RowsAreReadBackPerDataset)
{
    TagLifeCorrectionsController corrections;
    corrections.addEstimate(bin, 4, 0.5);
    corrections.addEstimate(otherBin, 4, 0.25);
    corrections.addVariance(bin, 4, 0.01);
    // The same pair is stored in both directions, and its bins lie in different datasets, so
    // reading one dataset must give one of the two rows.
    corrections.addCovariance(bin, 4, otherBin, 5, 0.002);
    corrections.addCovariance(otherBin, 5, bin, 4, 0.002);
    corrections.addNoData(bin, 6);
    const QString b = QString::number(bin);
    EXPECT_EQ(QStringList({b + " 4 0.5"}), rows(corrections.estimatesSql(dataset)));
    EXPECT_EQ(QStringList({b + " 4 0.01"}), rows(corrections.variancesSql(dataset)));
    // A pair belongs to the dataset of its first bin.
    EXPECT_EQ(QStringList({b + " 4 " + QString::number(otherBin) + " 5 0.002"}),
              rows(corrections.covariancesSql(dataset)));
    EXPECT_EQ(QStringList({b + " 6"}), rows(corrections.noDataSql(dataset)));
    EXPECT_TRUE(rows(corrections.estimatesSql(999)).isEmpty());
}

// The store reads the four tables of a dataset whole, or not at all: a read the connection
// gives up on part way, in any of the four, gives no tables rather than the rows read before it.
TEST_F(CorrectionsTest, TheStoreReadsTheTablesWholeOrNotAtAll)
{
    TagLifeCorrectionsController corrections;
    // Three rows per table leave something to read before and after the point where a read is
    // broken off. The values depend on the site, so a mixed-up key would show: site 2 has the
    // variance 0.02, and sites 3 and 4 have the covariance 0.003.
    for (int site = 1; site <= 3; ++site) {
        corrections.addEstimate(bin, site, 0.5 + site);
        corrections.addVariance(bin, site, 0.01 * site);
        corrections.addCovariance(bin, site, bin, site + 1, 0.001 * site);
        // The sites 11 to 13 do not overlap with those that have estimates.
        corrections.addNoData(bin, 10 + site);
    }
    const std::optional<sorel::CorrectionTables> whole =
        sorel::TagLifeCorrectionStore::load(dataset);
    ASSERT_TRUE(whole);
    EXPECT_EQ(3u, whole->estimates.size());
    EXPECT_EQ(0.02, whole->variances.at({bin, 2}));
    EXPECT_EQ(0.003, whole->covariances.at({{bin, 3}, {bin, 4}}));
    EXPECT_EQ(3u, whole->noDataCells.size());

    // The name of the fourth table starts with tagLife_ and not tag_life_, here and in the other
    // lists below.
    for (const char* table : {"tag_life_correction_estimates", "tag_life_correction_variances",
                              "tag_life_correction_covariances", "tagLife_correction_no_data"}) {
        SCOPED_TRACE(table);
        // The statement to break is found by a piece of its text, so the wording of the store's
        // queries matters here. The object has to live while load runs, and it is gone before the
        // next round.
        const StepRefusal refusal(db(), std::string("from ") + table + " join", 2);
        EXPECT_FALSE(sorel::TagLifeCorrectionStore::load(dataset));
        // Without this check, a load that failed for another reason, or a query whose text no
        // longer matched, could not be told from the intended refusal.
        EXPECT_TRUE(refusal.refused());
        // This is SQLite's own text for an interrupted statement, still readable on the connection
        // after load has returned.
        EXPECT_EQ("interrupted", db()->lastErrorText());
    }
    // The same data loads again, so the broken reads have left nothing behind that blocks the
    // connection.
    EXPECT_TRUE(sorel::TagLifeCorrectionStore::load(dataset));
}

TEST_F(CorrectionsTest, ValuesKeepFifteenSignificantDigits)
{
    TagLifeCorrectionsController corrections;
    // The value has sixteen digits; rounding to fifteen turns the ending 3456 into 346.
    corrections.addEstimate(bin, 1, 0.1234567890123456);
    EXPECT_EQ(0.123456789012346,
              scalar("SELECT estimate FROM tag_life_correction_estimates").toDouble());
}

TEST_F(CorrectionsTest, ClearEmptiesTheTablesAndTheEstimatesFlags)
{
    TagLifeCorrectionsController corrections;
    TagLifeDatasetsController datasets;
    const int tagLife = datasets.addDataset(QStringLiteral("t"));
    // Only a dataset with a curve carries the mark that clear has to remove.
    datasets.setCurve(tagLife, QStringLiteral("Vitality"), 0);
    corrections.addEstimate(bin, 1, 1.0);
    corrections.addVariance(bin, 1, 1.0);
    corrections.addCovariance(bin, 1, bin, 2, 1.0);
    corrections.addNoData(bin, 3);
    EXPECT_EQ(0, corrections.clear());
    for (const char* table : {"tag_life_correction_estimates", "tag_life_correction_variances",
                              "tag_life_correction_covariances", "tagLife_correction_no_data"})
        EXPECT_EQ(0, rowCount(table)) << table;
    EXPECT_FALSE(datasets.estimatesExist());
    // Clearing tables that are already empty is a success too.
    EXPECT_EQ(0, corrections.clear());
}

// Inside the caller's transaction the emptying lasts only if the caller commits: a rollback
// brings the rows and the estimates flag back.
TEST_F(CorrectionsTest, ClearInTransactionIsUndoneByTheCallersRollback)
{
    TagLifeCorrectionsController corrections;
    TagLifeDatasetsController datasets;
    const int tagLife = datasets.addDataset(QStringLiteral("t"));
    datasets.setCurve(tagLife, QStringLiteral("Vitality"), 0);
    corrections.addEstimate(bin, 1, 1.0);
    corrections.addNoData(bin, 3);

    {
        // Never committed, so the end of this block rolls it back; the block's extent is part of
        // the test.
        zor::SqliteTransaction rolledBack(db());
        // If the transaction had not begun, the emptying would take effect at once and the checks
        // after the block would mean nothing.
        ASSERT_EQ(0, rolledBack.begun());
        EXPECT_EQ(0, corrections.clearInTransaction());
        // The same connection sees its own uncommitted deletions.
        EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
        EXPECT_FALSE(datasets.estimatesExist());
    }
    EXPECT_EQ(1, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(1, rowCount("tagLife_correction_no_data"));
    // The mark sits in another table than the rows, yet it returns with them, as it was changed in
    // the same transaction.
    EXPECT_TRUE(datasets.estimatesExist());

    {
        zor::SqliteTransaction committed(db());
        ASSERT_EQ(0, committed.begun());
        EXPECT_EQ(0, corrections.clearInTransaction());
        // This time the caller commits, which makes the same emptying permanent.
        ASSERT_EQ(0, committed.commit());
    }
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_FALSE(datasets.estimatesExist());
}

// A refused insert is reported, so that the caller's transaction rolls back.
TEST_F(CorrectionsTest, EachInsertReportsItsFailure)
{
    TagLifeCorrectionsController corrections;
    // Each entry ties a table to the one call that writes to it, so the loop can block exactly
    // that table.
    const struct {
        const char* table;
        std::function<int()> add;
    } cases[] = {
        {"tag_life_correction_estimates", [&] { return corrections.addEstimate(bin, 1, 0.5); }},
        {"tag_life_correction_variances", [&] { return corrections.addVariance(bin, 1, 0.1); }},
        {"tag_life_correction_covariances",
         [&] { return corrections.addCovariance(bin, 1, bin, 2, 0.01); }},
        {"tagLife_correction_no_data", [&] { return corrections.addNoData(bin, 3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(0, c.add());
        // A temporary trigger belongs to this connection and is not written to the database file,
        // though it watches a table of the main database.
        exec(std::string("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.") + c.table +
             " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        EXPECT_NE(0, c.add());
        // The next round creates a trigger of the same name, so this one has to go first.
        exec("DROP TRIGGER temp.refuse");
        // The one row is from the first call; the refused call added nothing.
        EXPECT_EQ(1, rowCount(c.table));
    }
}

// How an emptying of the tables is refused: at its begin, at a delete, at the estimates flag
// or at its commit.
enum class ClearRefusal { OpenTransaction, RefusedDelete, RefusedFlag, ReadLocked };

struct ClearCase {
    // Becomes the ending of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and has to be unique.
    const char* name;
    ClearRefusal refusal;
    const char* error; // part of the database's text
};

// The parameter comes in through WithParamInterface because the fixture already has a base class
// that is not parameterised.
class RefusedClearTest : public CorrectionsTest, public ::testing::WithParamInterface<ClearCase> {
protected:
    // The four tables and the estimates flag, as one text.
    QString stored()
    {
        QStringList all;
        // All columns are read, so a changed value shows as well as a missing row; the last table
        // holds the estimates mark.
        for (const char* table :
             {"tag_life_correction_estimates", "tag_life_correction_variances",
              "tag_life_correction_covariances", "tagLife_correction_no_data", "tag_life_datasets"})
            all << rows(std::string("SELECT * FROM ") + table);
        return all.join(QLatin1Char('\n'));
    }
    // Whether no transaction is open on the connection: a new one can begin.
    bool outsideTransactions() { return zor::SqliteTransaction(db()).begun() == 0; }
};

// A refused emptying changes nothing, the estimates flag included, says why, and leaves the
// connection as it found it: outside a transaction, or inside the one already open, in which
// nothing was written.
TEST_P(RefusedClearTest, ChangesNothingAndSaysWhy)
{
    const ClearCase& c = GetParam();
    TagLifeCorrectionsController corrections;
    TagLifeDatasetsController datasets;
    datasets.setCurve(datasets.addDataset(QStringLiteral("t")), QStringLiteral("Vitality"), 0);
    corrections.addEstimate(bin, 1, 1.0);
    corrections.addVariance(bin, 1, 1.0);
    corrections.addCovariance(bin, 1, bin, 2, 1.0);
    corrections.addNoData(bin, 3);
    // Taken before the obstacle is set up, so every later comparison is with the full, undisturbed
    // content.
    const QString before = stored();

    // Held by pointers so that they outlive the switch and can be released at chosen points
    // further down.
    std::unique_ptr<DatabaseLock> lock;
    std::unique_ptr<zor::SqliteTransaction> open;
    switch (c.refusal) {
    case ClearRefusal::OpenTransaction:
        // The clearing begins a transaction of its own, which SQLite refuses while this one is
        // open.
        open = std::make_unique<zor::SqliteTransaction>(db());
        ASSERT_EQ(0, open->begun());
        break;
    case ClearRefusal::RefusedDelete:
        // After the first tables' deletes.
        exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tag_life_correction_covariances "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        break;
    case ClearRefusal::RefusedFlag:
        // The deletions alone would be allowed here, so the rows are kept only if the refused
        // change of the mark undoes them.
        exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.tag_life_datasets "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        break;
    case ClearRefusal::ReadLocked:
        // The reading lock does not stop the deletions, but the commit needs the file to itself
        // and fails, so everything has to be rolled back at the last step.
        lock = std::make_unique<DatabaseLock>(databasePath(), DatabaseLock::Read, db());
        break;
    }
    QString error;
    EXPECT_NE(0, corrections.clear(&error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
    // Read on the same connection while the obstacle is still there, so deletions that were left
    // uncommitted would be visible.
    EXPECT_EQ(before, stored());
    // Ends the test's own transaction, which exists in one case only; otherwise the pointer is
    // empty and nothing happens. From here on an open transaction could only be one that clear
    // left behind.
    open.reset();
    EXPECT_TRUE(outsideTransactions());
    // Compared once more without the lock, in case a write had only been waiting for it.
    lock.reset();
    EXPECT_EQ(before, stored());

    // Only the two trigger cases created one, and dropping a trigger that does not exist is an
    // error.
    if (c.refusal != ClearRefusal::OpenTransaction && c.refusal != ClearRefusal::ReadLocked)
        exec("DROP TRIGGER temp.refuse");
    // With the obstacle gone the same controller succeeds, so the failed attempt has not made it
    // unusable.
    EXPECT_EQ(0, corrections.clear());
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_FALSE(datasets.estimatesExist());
}

// The expected texts are fragments, looked for within the full message: two are SQLite's own
// wording, and refused is what the triggers raise. The function at the end names each test after
// its case.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedClearTest,
    ::testing::Values(ClearCase{"OpenTransaction", ClearRefusal::OpenTransaction,
                                "within a transaction"},
                      ClearCase{"RefusedDelete", ClearRefusal::RefusedDelete, "refused"},
                      ClearCase{"RefusedFlag", ClearRefusal::RefusedFlag, "refused"},
                      ClearCase{"ReadLocked", ClearRefusal::ReadLocked, "database is locked"}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return info.param.name; });

} // namespace
