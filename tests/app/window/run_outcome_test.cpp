/*
 * Checks the two free functions that turn the end of a run into an outcome and then into the text
 * shown for it. The first takes a cancel flag and a built flag; the second takes the run type, the
 * outcome and an optional error. Both are tested without a controller or any shared state.
 */
#include "app/window/RunKinds.h"
#include "app/window/RunOutcome.h"

#include <gtest/gtest.h>

using sorel::RunOutcome;

// A built result completes the run also when a cancel stopped a stage after it (a fit that
// finished before a cancelled bootstrap); otherwise a cancel wins over a failure.
TEST(RunOutcome, ABuiltResultCompletesAndACancelWinsOverAFailure)
{
    // The first argument is the cancel and the second the built result, so the four lines cover
    // every combination.
    EXPECT_EQ(RunOutcome::Completed, sorel::runOutcome(true, true));
    EXPECT_EQ(RunOutcome::Canceled, sorel::runOutcome(true, false));
    EXPECT_EQ(RunOutcome::Failed, sorel::runOutcome(false, false));
    EXPECT_EQ(RunOutcome::Completed, sorel::runOutcome(false, true));
}

TEST(RunOutcome, TextsNeverGiveTheCompletionOfAnUnfinishedRun)
{
    // The error is used only for Failed. The rows that pass "ignored" show that a canceled or
    // unstored run must not repeat it, and an empty error gives the fixed reason of its run type.
    struct Case {
        sorel::RunType runType;
        RunOutcome outcome;
        QString error;
        QString text;
    } cases[] = {
        {sorel::RunType::Estimation, RunOutcome::Completed, {}, "Estimation complete."},
        {sorel::RunType::Bootstrap, RunOutcome::Completed, {}, "Bootstrapping complete."},
        {sorel::RunType::Estimation, RunOutcome::Canceled, "ignored", "Estimation canceled."},
        {sorel::RunType::Bootstrap, RunOutcome::Canceled, {}, "Bootstrapping canceled."},
        {sorel::RunType::Estimation, RunOutcome::Failed, "Singular Hessian",
         "Estimation failed: Singular Hessian"},
        {sorel::RunType::Estimation,
         RunOutcome::Failed,
         {},
         "Estimation failed: no modeled estimates were built."},
        {sorel::RunType::Bootstrap,
         RunOutcome::Failed,
         {},
         "Bootstrapping failed: the bootstrap did not complete its iterations."},
        {sorel::RunType::Estimation, RunOutcome::NotStored, "ignored",
         "Estimation failed: its completion could not be stored."},
        {sorel::RunType::Bootstrap,
         RunOutcome::NotStored,
         {},
         "Bootstrapping failed: its completion could not be stored."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, sorel::runEndText(c.runType, c.outcome, c.error)) << c.text.toStdString();
}
