// What a crash or a failure leaves of a stored tag-life correction while a run with the stored
// tables flag ("Calculate Tag Correction Table") replaces it: the earlier tables with the curve
// and iteration count that describe them, or the new ones with theirs, never a mixture.
#include "ComputeTest.h"

#include "../../studydb/support/CrashSnapshot.h"
#include "../../studydb/support/DatabaseLock.h"
#include "../../studydb/support/InsertHook.h"
#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "studydb/queries/StaleCorrectionTables.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>

using namespace sorel;

namespace {

constexpr int replaceFlags = DataMgr::EstimationDependencies | DataMgr::StoredCorrections;

// The stored correction and what describes it, as texts that compare exactly.
struct StoredCorrection {
    QString variances;
    QString estimateCount;
    QString curves;
    QString iterationsUsed;

    bool operator==(const StoredCorrection& other) const
    {
        return variances == other.variances && estimateCount == other.estimateCount &&
               curves == other.curves && iterationsUsed == other.iterationsUsed;
    }
};

std::ostream& operator<<(std::ostream& out, const StoredCorrection& stored)
{
    return out << "{variances " << stored.variances.left(80).toStdString() << "..., "
               << stored.estimateCount.toStdString() << " estimates, curves "
               << stored.curves.toStdString() << ", iterations used "
               << stored.iterationsUsed.toStdString() << "}";
}

// Reads the state through a query function (the live database or a crash copy).
StoredCorrection readStored(const std::function<QVariant(const std::string&)>& scalar)
{
    return {scalar("SELECT group_concat(v, ';') FROM (SELECT bin_id || ':' || site_id || ':' || "
                   "variance AS v FROM tag_life_correction_variances ORDER BY bin_id, site_id)")
                .toString(),
            scalar("SELECT COUNT(*) FROM tag_life_correction_estimates").toString(),
            scalar("SELECT group_concat(c, ';') FROM (SELECT survival_curve || ':' || "
                   "estimates_exist AS c FROM tag_life_datasets ORDER BY id)")
                .toString(),
            scalar("SELECT value FROM settings WHERE key = 'tag_life_bootstrap_iterations_used'")
                .toString()};
}

// A non-parametric curve whose refits all fail: the correction ends with a numerical error.
class FailingCurve : public NonParametricSurvivalFunction {
public:
    using NonParametricSurvivalFunction::NonParametricSurvivalFunction;
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        return std::make_unique<FailingCurve>(*this);
    }
    bool fit(const QVector<double>&) override { return false; }
};

class CorrectionCrash : public ComputeTest {
protected:
    // A stored correction of 40 iterations; the next one is asked with 30.
    void storeFirstCorrection()
    {
        loadDesign(SingleReleaseStudy, false, false);
        handOverCurve();
        run(DataMgr::DatasetDependencies | replaceFlags);
        ASSERT_NE(nullptr, manager->correction());
        before = stored();
        ASSERT_EQ(QString::number(tagLifeIterations), before.iterationsUsed);
        ASSERT_NE(QStringLiteral("0"), before.estimateCount);
        SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 30);
    }
    StoredCorrection stored()
    {
        return readStored([this](const std::string& sql) { return scalar(sql); });
    }

    // Replaces the first correction, copying the database as a crash at the first insert into
    // table (matching when) would leave it.
    void expectOneWholeCorrectionAfterCrashAt(const std::string& table, const std::string& when)
    {
        storeFirstCorrection();
        CrashSnapshot crash(db(), databasePath(), QFileInfo(databasePath()).dir().path(), table,
                            when);
        handOverCurve();
        run(replaceFlags);
        ASSERT_NE(nullptr, manager->correction());
        const StoredCorrection after = stored();
        ASSERT_EQ(QStringLiteral("30"), after.iterationsUsed);
        ASSERT_NE(before.variances, after.variances);

        ASSERT_TRUE(crash.taken());
        const StoredCorrection left =
            readStored([&crash](const std::string& sql) { return crash.scalar(sql); });
        EXPECT_TRUE(left == before || left == after)
            << "left " << left << "\nbefore " << before << "\nafter " << after;
    }

    StoredCorrection before;
};

} // namespace

// A crash at the first row the new correction stores, or at its iteration count, leaves the
// earlier correction whole or the new one whole.
TEST_F(CorrectionCrash, AtTheFirstStoredFactorLeavesOneWholeCorrection)
{
    expectOneWholeCorrectionAfterCrashAt("tag_life_correction_estimates", "");
}

TEST_F(CorrectionCrash, AtTheIterationCountLeavesOneWholeCorrection)
{
    expectOneWholeCorrectionAfterCrashAt("settings",
                                         "NEW.key = 'tag_life_bootstrap_iterations_used'");
}

// A correction that fails still leaves no stored correction, as an emptying of the tables of
// its own did: the earlier tables, restored by its rollback, are emptied afterwards.
TEST_F(CorrectionCrash, FailedReplacementEmptiesTheStoredTables)
{
    storeFirstCorrection();
    FailingCurve failing(0);
    failing.fitAndStore(TagLifeDataController().failureTimes(tagLifeDatasetId));
    manager->setSurvivalFunctions({{tagLifeDatasetId, &failing}});
    QSignalSpy failures(manager.get(), &DataMgr::bootstrapFailureError);
    run(replaceFlags);

    EXPECT_EQ(1, failures.count());
    EXPECT_EQ(nullptr, manager->correction());
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(0, rowCount("tag_life_correction_variances"));
    EXPECT_EQ(0, scalar("SELECT MAX(estimates_exist) FROM tag_life_datasets").toInt());
    EXPECT_EQ(before.iterationsUsed, stored().iterationsUsed);
}

// With corrections switched off no correction is built: the stored tables are emptied still.
TEST_F(CorrectionCrash, NoCorrectionBuiltEmptiesTheStoredTables)
{
    storeFirstCorrection();
    SorelSettings::instance()->setValue(TagLifeCorrectionsDisabledKey, true);
    run(replaceFlags);

    ASSERT_NE(nullptr, manager->correction());
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(0, scalar("SELECT MAX(estimates_exist) FROM tag_life_datasets").toInt());
    SorelSettings::instance()->setValue(TagLifeCorrectionsDisabledKey, false);
}

namespace {

// How the store of the replacing correction is refused: at one of its factors, or at its
// commit, which another connection's read keeps from writing; the emptying that follows is
// refused then too.
enum class StoreRefusal { RefusedFactor, ReadLocked };

struct RefusedReplacementCase {
    const char* name;
    StoreRefusal refusal;
    const char* errors; // the runner's errors, one a line
};

class RefusedReplacement : public CorrectionCrash,
                           public ::testing::WithParamInterface<RefusedReplacementCase> {};

} // namespace

// A correction whose store is refused is not used: the stage ends without one, and only the
// runner's error says why (the correction lacks no data). Tables it could not empty either stay
// marked for replacement through the run's end, so that the next correction does not read them
// back as current (they hold the earlier correction, of 40 iterations).
TEST_P(RefusedReplacement, LeavesNoCorrectionAndNoStaleTables)
{
    const RefusedReplacementCase& c = GetParam();
    storeFirstCorrection();
    handOverCurve();
    std::unique_ptr<DatabaseLock> lock;
    if (c.refusal == StoreRefusal::ReadLocked)
        lock = std::make_unique<DatabaseLock>(databasePath(), DatabaseLock::Read, db());
    else
        exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tag_life_correction_estimates "
             "WHEN (SELECT COUNT(*) FROM tag_life_correction_estimates) = 1 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QSignalSpy unavailable(manager.get(), &DataMgr::estimatesUnavailable);
    QSignalSpy failures(manager.get(), &DataMgr::bootstrapFailureError);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    run(replaceFlags);

    QStringList reported;
    for (const QList<QVariant>& arguments : errors)
        reported << arguments.at(0).toString();
    EXPECT_EQ(QString::fromUtf8(c.errors), reported.join(QLatin1Char('\n')));
    EXPECT_EQ(0, unavailable.count());
    EXPECT_EQ(0, failures.count());
    EXPECT_EQ(nullptr, manager->correction());
    EXPECT_EQ(nullptr, manager->correctedEstimates());
    EXPECT_FALSE(manager->correctionComplete());
    EXPECT_EQ(DataMgr::CorrectionGap::Failed, manager->correctionGap());
    EXPECT_EQ(before.iterationsUsed, stored().iterationsUsed);
    if (c.refusal == StoreRefusal::ReadLocked) {
        EXPECT_EQ(before, stored());
        EXPECT_EQ(DataMgr::StoredCorrections, manager->dirtyFlags());
    } else {
        EXPECT_EQ(QStringLiteral("0"), stored().estimateCount);
        EXPECT_EQ(0, manager->dirtyFlags());
    }

    lock.reset();
    exec("DROP TRIGGER IF EXISTS temp.refuse");
    handOverCurve();
    run(DataMgr::EstimationDependencies);
    ASSERT_NE(nullptr, manager->correction());
    EXPECT_EQ(QStringLiteral("30"), stored().iterationsUsed);
    EXPECT_NE(before.variances, stored().variances);
    EXPECT_EQ(0, manager->dirtyFlags());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedReplacement,
    ::testing::Values(
        RefusedReplacementCase{"RefusedFactor", StoreRefusal::RefusedFactor,
                               "The tag life correction could not be stored: refused"},
        RefusedReplacementCase{
            "ReadLocked", StoreRefusal::ReadLocked,
            "The tag life correction could not be stored: database is locked\n"
            "The tag life correction tables could not be emptied: database is locked"}),
    [](const ::testing::TestParamInfo<RefusedReplacementCase>& info) { return info.param.name; });

// Tables that had to be replaced, when another program's write lock kept both their emptying
// and the replacing correction's store from going through, stay marked after the session ends:
// the first correction of the next session, on the same study file, replaces them (it is of
// 30 iterations, the tables of 40), and the session after that reads its tables back.
TEST_F(CorrectionCrash, TablesThatCouldNotBeReplacedAreReplacedInTheNextSession)
{
    storeFirstCorrection();
    handOverCurve();
    {
        const DatabaseLock lock(databasePath(), DatabaseLock::Write, db());
        QString error;
        EXPECT_FALSE(manager->clear(DataMgr::CorrectionStages, &error));
        EXPECT_EQ(QStringLiteral("The tag life correction tables could not be emptied: database "
                                 "is locked"),
                  error);
        run(DataMgr::EstimationDependencies);
        EXPECT_EQ(nullptr, manager->correction());
    }
    EXPECT_EQ(before, stored());
    EXPECT_EQ(1, scalar("SELECT MAX(estimates_exist) FROM tag_life_datasets").toInt());

    const auto nextSession = [this] {
        manager.reset();
        manager = std::make_unique<DataMgr>(&runner);
        manager->setDataset(datasetId);
        handOverCurve();
        run(DataMgr::DatasetAndEstimationDependencies);
    };
    nextSession();
    ASSERT_NE(nullptr, manager->correction());
    EXPECT_EQ(QStringLiteral("30"), stored().iterationsUsed);
    EXPECT_NE(before.variances, stored().variances);
    EXPECT_EQ(0, manager->dirtyFlags());

    const StoredCorrection replaced = stored();
    SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 20);
    nextSession();
    ASSERT_NE(nullptr, manager->correction());
    EXPECT_EQ(replaced, stored());
}

// While the replacing correction is built the earlier tables stay, for a crash to leave them
// whole; they are marked for replacement all that time, so that a session that ends before the
// store commits (a crash, a kill) leaves them to the next session to replace, never to be read
// back as current for inputs that changed meanwhile (a multi-run's next group). The store's
// commit takes the mark away.
TEST_F(CorrectionCrash, TablesBeingReplacedStayMarkedUntilTheReplacementCommits)
{
    storeFirstCorrection();
    ASSERT_FALSE(StaleCorrectionTables::isMarked());
    bool markedAtTheFirstStoredFactor = false;
    const InsertHook atFirstFactor(db(), "tag_life_correction_estimates", "", [&] {
        markedAtTheFirstStoredFactor = StaleCorrectionTables::isMarked();
    });
    handOverCurve();
    run(replaceFlags);

    ASSERT_TRUE(atFirstFactor.fired());
    EXPECT_TRUE(markedAtTheFirstStoredFactor);
    ASSERT_NE(nullptr, manager->correction());
    EXPECT_EQ(QStringLiteral("30"), stored().iterationsUsed);
    EXPECT_FALSE(StaleCorrectionTables::isMarked());
}
