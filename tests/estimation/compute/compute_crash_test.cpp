// What a crash or a failure leaves of a stored tag-life correction while a run with the stored
// tables flag ("Calculate Tag Correction Table") replaces it: the earlier tables with the curve
// and iteration count that describe them, or the new ones with theirs, never a mixture.
#include "ComputeTest.h"

#include "../../studydb/support/CrashSnapshot.h"
#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <functional>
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
        loadDesign(0, false, false);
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
