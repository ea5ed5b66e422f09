// The run control's decisions, case by case.
#include "app/window/RunKinds.h"
#include "app/window/RunRules.h"
#include "estimation/jobs/DataMgr.h"

#include <gtest/gtest.h>

#include <type_traits>

using namespace sorel;

namespace {

// Short names keep the table rows below readable. The flags combine: taking Correction out of All
// leaves Dataset, which is how the rows with a held-back part are written.
constexpr DataMgr::UpdateFlag Dataset = DataMgr::DatasetDependencies;
constexpr DataMgr::UpdateFlag Estimation = DataMgr::EstimationDependencies;
constexpr DataMgr::UpdateFlag Stored = DataMgr::StoredCorrections;
constexpr DataMgr::UpdateFlag Correction = DataMgr::CorrectionStages;
constexpr DataMgr::UpdateFlag All = DataMgr::DatasetAndCorrectionStages;
constexpr DataMgr::UpdateFlags None;

// Run types and update flags are no numbers: an update start has no run type, and a number
// passes for neither.
static_assert(!std::is_convertible_v<RunType, int>);
// These checks run at compile time, so a change that lets a number pass as a run type or a flag
// stops the build.
static_assert(!UpdateStart.has_value());
static_assert(!std::is_invocable_v<decltype(&droppedStartTexts), int>);
static_assert(!std::is_invocable_v<decltype(&planUpdate), int, const UpdateConditions&>);

TEST(RunRulesTest, AnUpdateLeavesTheTagLifeStagesOutWhileTheTagLifeStateForbidsThem)
{
    // The rows fill this struct and its nested ones by position, so reordering the fields of
    // UpdateConditions or UpdatePlan can silently change what a row means.
    struct Case {
        const char* name;
        DataMgr::UpdateFlags flags;
        UpdateConditions conditions; // force, curvesAssigned, disabled, estimatesExist
        UpdatePlan plan; // flags, heldBack, correctionAsked, curvesUnassigned, rebuildsEstimation
    };
    // Two things hold the correction stages back: a missing curve and missing estimates. Forcing
    // the run lifts only the second, as "a curve missing, forced" shows against "the table asked
    // for, no estimates yet". With corrections disabled neither applies. At start-up, Correction
    // is reported as held back as a whole, although only the estimation dependencies were asked
    // for.
    const Case cases[] = {
        {"a change with curves and estimates",
         All,
         {false, true, false, true},
         {All, None, false, false, true}},
        {"a change before any estimates",
         All,
         {false, true, false, false},
         {Dataset, Correction, false, false, true}},
        {"a curve missing",
         All,
         {false, false, false, true},
         {Dataset, Correction, false, true, false}},
        {"a curve missing, forced",
         Correction,
         {true, false, false, true},
         {None, Correction, true, true, false}},
        {"the table asked for, no estimates yet",
         Correction,
         {true, true, false, false},
         {Correction, None, true, false, true}},
        {"corrections switched off",
         Estimation,
         {true, false, true, false},
         {Estimation, None, true, false, true}},
        {"corrections off, unforced, no estimates",
         All,
         {false, false, true, false},
         {All, None, false, false, true}},
        {"start-up",
         DataMgr::DatasetAndEstimationDependencies,
         {false, true, false, false},
         {Dataset, Correction, false, false, true}},
        {"a forced run without the estimation stage",
         Dataset | Stored,
         {true, true, false, false},
         {Dataset | Stored, None, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdatePlan plan = planUpdate(c.flags, c.conditions);
        EXPECT_EQ(c.plan.flags, plan.flags);
        EXPECT_EQ(c.plan.heldBack, plan.heldBack);
        EXPECT_EQ(c.plan.correctionAsked, plan.correctionAsked);
        EXPECT_EQ(c.plan.curvesUnassigned, plan.curvesUnassigned);
        // This does not simply repeat the planned flags. In "a change before any estimates" only
        // Dataset is left to run, yet the value is true; with a curve missing the same flags give
        // false.
        EXPECT_EQ(c.plan.rebuildsEstimation, plan.rebuildsEstimation);
    }
}

TEST(RunRulesTest, ALoadEndsByItsCommitAnyOtherRunByItsSignal)
{
    struct Case {
        bool load, committed, completedSignal, completed;
    };
    // The rows cover all eight combinations of the three inputs. For a load the signal is ignored:
    // committed without a signal is completed, and a signal without a commit is not. For any other
    // run the commit is ignored in the same way.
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
        // An empty optional stands for an update start, which has no run type of its own.
        std::optional<RunType> runType;
        const char* critical;
        const char* err;
        const char* out;
    };
    // The three loads share their critical and err texts; only the out text tells an attribute
    // group load from the other two.
    const Case cases[] = {
        {UpdateStart, "Update canceled!", "", ""},
        {sorel::RunType::Estimation, "", "Estimation canceled.", ""},
        {sorel::RunType::Bootstrap, "", "Bootstrapping canceled.", ""},
        {sorel::RunType::CaptureHistoryLoad, "Data load canceled.", "Data load canceled.",
         "Load canceled."},
        {sorel::RunType::AttributeGroupLoad, "Data load canceled.", "Data load canceled.",
         "Attribute groups load canceled."},
        {sorel::RunType::TagLifeLoad, "Data load canceled.", "Data load canceled.",
         "Load canceled."},
        // A load asked for a kind that is no load starts nothing.
        {static_cast<sorel::RunType>(2), "", "", ""},
        {sorel::RunType::Report, "", "", ""},
    };
    for (const Case& c : cases) {
        // The trace prints -1 for the update start, since there is no value to read from the empty
        // optional.
        SCOPED_TRACE(c.runType ? static_cast<int>(*c.runType) : -1);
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
        // A percent of -1 stands for the busy bar, and as an input it means that no correction is
        // being built.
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
