// The run control's decisions, case by case.
#include "app/window/RunKinds.h"
#include "app/window/RunRules.h"
#include "estimation/jobs/DataMgr.h"

#include <gtest/gtest.h>

using namespace sorel;

namespace {

constexpr int Dataset = DataMgr::DatasetDependencies;
constexpr int Estimation = DataMgr::EstimationDependencies;
constexpr int Stored = DataMgr::StoredCorrections;
constexpr int Correction = DataMgr::CorrectionStages;
constexpr int All = DataMgr::DatasetAndCorrectionStages;

TEST(RunRulesTest, AnUpdateLeavesTheTagLifeStagesOutWhileTheTagLifeStateForbidsThem)
{
    struct Case {
        const char* name;
        int flags;
        bool force, assigned, disabled, estimatesExist;
        UpdatePlan plan; // flags, heldBack, correctionAsked, curvesUnassigned, rebuildsEstimation
    };
    const Case cases[] = {
        {"a change with curves and estimates",
         All,
         false,
         true,
         false,
         true,
         {All, 0, false, false, true}},
        {"a change before any estimates",
         All,
         false,
         true,
         false,
         false,
         {Dataset, Correction, false, false, true}},
        {"a curve missing",
         All,
         false,
         false,
         false,
         true,
         {Dataset, Correction, false, true, false}},
        {"a curve missing, forced",
         Correction,
         true,
         false,
         false,
         true,
         {0, Correction, true, true, false}},
        {"the table asked for, no estimates yet",
         Correction,
         true,
         true,
         false,
         false,
         {Correction, 0, true, false, true}},
        {"corrections switched off",
         Estimation,
         true,
         false,
         true,
         false,
         {Estimation, 0, true, false, true}},
        {"corrections off, unforced, no estimates",
         All,
         false,
         false,
         true,
         false,
         {All, 0, false, false, true}},
        {"start-up",
         DataMgr::DatasetAndEstimationDependencies,
         false,
         true,
         false,
         false,
         {Dataset, Correction, false, false, true}},
        {"a forced run without the estimation stage",
         Dataset | Stored,
         true,
         true,
         false,
         false,
         {Dataset | Stored, 0, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdatePlan plan =
            planUpdate(c.flags, c.force, c.assigned, c.disabled, c.estimatesExist);
        EXPECT_EQ(c.plan.flags, plan.flags);
        EXPECT_EQ(c.plan.heldBack, plan.heldBack);
        EXPECT_EQ(c.plan.correctionAsked, plan.correctionAsked);
        EXPECT_EQ(c.plan.curvesUnassigned, plan.curvesUnassigned);
        EXPECT_EQ(c.plan.rebuildsEstimation, plan.rebuildsEstimation);
    }
}

TEST(RunRulesTest, ALoadEndsByItsCommitAnyOtherRunByItsSignal)
{
    struct Case {
        bool load, committed, completedSignal, completed;
    };
    const Case cases[] = {{true, true, true, true},     {true, true, false, true},
                          {true, false, true, false},   {true, false, false, false},
                          {false, false, true, true},   {false, true, false, false},
                          {false, false, false, false}, {false, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.load << " " << c.committed << " " << c.completedSignal);
        EXPECT_EQ(c.completed, runEndsCompleted(c.load, c.committed, c.completedSignal));
    }
}

TEST(RunRulesTest, ADroppedStartEndsAsItsRunWouldEndCanceled)
{
    struct Case {
        int runType;
        const char* critical;
        const char* err;
        const char* out;
    };
    const Case cases[] = {
        {UpdateStart, "Update canceled!", "", ""},
        {sorel::EstimationRun, "", "Estimation canceled.", ""},
        {sorel::BootstrapRun, "", "Bootstrapping canceled.", ""},
        {sorel::CaptureHistoryLoadRun, "Data load canceled.", "Data load canceled.",
         "Load canceled."},
        {sorel::AttributeGroupLoadRun, "Data load canceled.", "Data load canceled.",
         "Attribute groups load canceled."},
        {sorel::TagLifeLoadRun, "Data load canceled.", "Data load canceled.", "Load canceled."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runType);
        const DroppedStartTexts texts = droppedStartTexts(c.runType);
        EXPECT_EQ(QString::fromUtf8(c.critical), texts.critical);
        EXPECT_EQ(QString::fromUtf8(c.err), texts.err);
        EXPECT_EQ(QString::fromUtf8(c.out), texts.out);
    }
}

// A Cancel shows "Canceling..." with a busy bar, except while the tag-life correction, which
// cannot be interrupted, is built: its percentage stays, with a label saying it finishes first.
TEST(RunRulesTest, ACancelShowsTheCorrectionsProgressWhileItIsBuilt)
{
    const QString whileBuilt = QStringLiteral(
        "Canceling... The tag life correction finishes first; the rest of the run is then "
        "canceled.");
    const struct {
        int correctionPercent;
        QString label;
        int percent;
    } cases[] = {{-1, QStringLiteral("Canceling..."), -1},
                 {0, whileBuilt, 0},
                 {37, whileBuilt, 37},
                 {100, whileBuilt, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.correctionPercent);
        const CancelProgress shown = cancelProgress(c.correctionPercent);
        EXPECT_EQ(c.label, shown.label);
        EXPECT_EQ(c.percent, shown.percent);
    }
}

} // namespace
