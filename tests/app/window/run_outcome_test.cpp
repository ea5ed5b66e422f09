#include "app/window/RunOutcome.h"

#include <gtest/gtest.h>

using sorel::RunOutcome;

TEST(RunOutcome, CancelWinsAndOnlyABuiltResultCompletes)
{
    EXPECT_EQ(RunOutcome::Canceled, sorel::runOutcome(true, true));
    EXPECT_EQ(RunOutcome::Canceled, sorel::runOutcome(true, false));
    EXPECT_EQ(RunOutcome::Failed, sorel::runOutcome(false, false));
    EXPECT_EQ(RunOutcome::Completed, sorel::runOutcome(false, true));
}

TEST(RunOutcome, TextsNeverGiveTheCompletionOfAnUnfinishedRun)
{
    struct Case {
        int runType;
        RunOutcome outcome;
        QString error;
        QString text;
    } cases[] = {
        {1, RunOutcome::Completed, {}, "Estimation complete."},
        {0, RunOutcome::Completed, {}, "Bootstrapping complete."},
        {1, RunOutcome::Canceled, "ignored", "Estimation canceled."},
        {0, RunOutcome::Canceled, {}, "Bootstrapping canceled."},
        {1, RunOutcome::Failed, "Singular Hessian", "Estimation failed: Singular Hessian"},
        {1, RunOutcome::Failed, {}, "Estimation failed: no modeled estimates were built."},
        {0,
         RunOutcome::Failed,
         {},
         "Bootstrapping failed: the bootstrap did not complete its iterations."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, sorel::runEndText(c.runType, c.outcome, c.error)) << c.text.toStdString();
}
