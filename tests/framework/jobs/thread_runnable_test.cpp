// A job's reporting vocabulary, with and without a runner.
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using zor::ThreadRunnable;
using zor::ThreadRunner;

namespace {

// Runs one job that makes each kind of report and compares what comes out with a runner attached
// and without one. With a runner the reports are emitted as the runner's signals and the cancel
// flag is the runner's. Without one, errors go to standard output and the job uses a flag of its
// own. The spies have to be attached before start(), as they record only what is emitted after
// that.
class ReportingJob : public ThreadRunnable {
public:
    using ThreadRunnable::ThreadRunnable;

    void run() override
    {
        status(QStringLiteral("Loading..."));
        setProgressTotal(4);
        for (int i = 1; i <= 4; ++i) {
            progressStatus(QStringLiteral("line %1").arg(i));
            setProgress(i);
        }
        busy();
        warning(QStringLiteral("Line 3 skipped."));
        error(QStringLiteral("Bad date."));
    }
};

// Takes the first argument of each recorded emission, in order, as text.
QStringList texts(const QSignalSpy& spy)
{
    QStringList list;
    for (const QList<QVariant>& args : spy)
        list << args.at(0).toString();
    return list;
}

TEST(ThreadRunnable, ReportsBecomeTheRunnersSignals)
{
    ThreadRunner runner;
    ReportingJob job(&runner);
    runner.setRunnable(&job);
    QSignalSpy status(&runner, &ThreadRunner::status);
    QSignalSpy progress(&runner, &ThreadRunner::progressStatus);
    QSignalSpy percents(&runner, &ThreadRunner::percentComplete);
    QSignalSpy busy(&runner, &ThreadRunner::busy);
    QSignalSpy warnings(&runner, &ThreadRunner::warning);
    QSignalSpy errors(&runner, &ThreadRunner::error);
    QSignalSpy complete(&runner, &ThreadRunner::runComplete);
    runner.start();
    ASSERT_TRUE(runner.wait(30000));

    EXPECT_EQ(texts(status), QStringList{QStringLiteral("Loading...")});
    EXPECT_EQ(progress.count(), 4);
    QList<int> values;
    for (const QList<QVariant>& args : percents)
        values << args.at(0).toInt();
    // The leading 0 comes from setProgressTotal(4); the four steps then give i * 100 / 4, so 25,
    // 50, 75 and 100.
    EXPECT_EQ(values, (QList<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(busy.count(), 1);
    EXPECT_EQ(texts(warnings), QStringList{QStringLiteral("Line 3 skipped.")});
    EXPECT_EQ(texts(errors), QStringList{QStringLiteral("Bad date.")});
    // The error text is kept by the job and by the runner, so either can be asked after the run.
    EXPECT_EQ(job.errorText(), "Bad date.");
    EXPECT_EQ(runner.errorText(), "Bad date.");
    EXPECT_EQ(complete.count(), 1) << "a reported error does not cancel";

    runner.clearErrorMessage();
    EXPECT_EQ(runner.errorText(), "");
}

TEST(ThreadRunnable, WithoutARunnerErrorsArePrintedAndTheOwnFlagCounts)
{
    ReportingJob job(nullptr);
    testing::internal::CaptureStdout();
    job.run();
    // The job also reports status, progress, busy and a warning here, and the exact match shows
    // that none of them prints anything.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "**** Bad date.\n");
    EXPECT_EQ(job.errorText(), "Bad date.");

    EXPECT_FALSE(job.isCanceled());
    job.setCanceled(true);
    EXPECT_TRUE(job.isCanceled());
    EXPECT_TRUE(job.canceledFlag()->load());
}

TEST(ThreadRunnable, WithARunnerTheRunnersFlagCounts)
{
    ThreadRunner runner;
    ReportingJob job(&runner);
    // Both pointers lead to the same flag, so a cancel through either object is seen by the other.
    EXPECT_EQ(job.canceledFlag(), runner.canceledFlag());
    runner.cancel();
    EXPECT_TRUE(job.isCanceled());
    // Clearing works in the same direction: the job resets what runner.cancel() set.
    job.setCanceled(false);
    EXPECT_FALSE(runner.isCanceled());
}

} // namespace
