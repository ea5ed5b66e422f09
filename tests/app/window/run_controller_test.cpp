// The run control behind a host that records what it is asked: who may stop the progress
// dialog, and when a run counts as pending.
#include "app/window/RunController.h"
#include "app/window/RunHost.h"
#include "app/window/RunKinds.h"
#include "framework/jobs/ThreadRunner.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace sorel;

namespace {

class RecordingHost : public RunHost {
public:
    QWidget* dialogParent() override { return nullptr; }
    int studyDesign() const override { return 1; }
    int currentDataset() const override { return -1; }
    void setActionsEnabled(bool enabled) override
    {
        calls << QStringLiteral("actions %1").arg(enabled);
    }
    void setSubWindowsEnabled(bool enabled) override
    {
        calls << QStringLiteral("sub-windows %1").arg(enabled);
    }
    void out(const QString& text) override { calls << QStringLiteral("out ") + text; }
    void err(const QString& text) override { calls << QStringLiteral("err ") + text; }
    void critical(const QString& text) override { calls << QStringLiteral("critical ") + text; }
    void information(const QString& text) override { calls << QStringLiteral("info ") + text; }
    void showRunProgress(const QString& label, bool busy) override
    {
        calls << QStringLiteral("show %1 %2").arg(label).arg(busy);
    }
    void setRunProgressLabel(const QString& label) override
    {
        calls << QStringLiteral("label ") + label;
    }
    void stopRunProgress() override { calls << QStringLiteral("stop"); }
    bool tagLifeCurvesAssigned() const override { return true; }
    void prepareEstimationRebuild() override { calls << QStringLiteral("rebuild"); }
    void takeUpdatedResults() override { calls << QStringLiteral("updated"); }
    void takeEstimationResults(bool bootstrap) override
    {
        calls << QStringLiteral("estimated %1").arg(bootstrap);
    }
    void onLoadCompleted(int runType) override
    {
        calls << QStringLiteral("loaded %1").arg(runType);
    }
    void finishRun() override { calls << QStringLiteral("finish"); }

    QStringList calls;
};

using Owner = RunController::ProgressOwner;

TEST(RunControllerTest, OnlyTheRunThatShowedTheProgressStopsIt)
{
    struct Case {
        Owner shownBy;
        Owner stoppedBy;
        bool stops;
    };
    const Case cases[] = {{Owner::LoadRunner, Owner::LoadRunner, true},
                          {Owner::LoadRunner, Owner::DataManager, false},
                          {Owner::DataManager, Owner::DataManager, true},
                          {Owner::DataManager, Owner::LoadRunner, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shownBy) << " " << int(c.stoppedBy));
        zor::ThreadRunner loadRunner;
        zor::ThreadRunner reportRunner;
        RecordingHost host;
        RunController control(&loadRunner, &reportRunner, &host);
        control.showProgress(c.shownBy, QStringLiteral("Updating..."), true);
        EXPECT_TRUE(control.isRunPending());
        control.stopProgress(c.stoppedBy);
        EXPECT_EQ(c.stops, host.calls.contains(QStringLiteral("stop")));
        EXPECT_EQ(!c.stops, control.isRunPending());
        EXPECT_EQ(QStringLiteral("show Updating... 1"), host.calls.first());
    }
}

TEST(RunControllerTest, AReportRunIsNotedOnlyWhileNoRunIsPending)
{
    zor::ThreadRunner loadRunner;
    zor::ThreadRunner reportRunner;
    RecordingHost host;
    RunController control(&loadRunner, &reportRunner, &host);
    control.claimProgress(Owner::DataManager);
    control.noteReportRun(ReportRun);
    EXPECT_EQ(-1, control.runType());
    control.releaseProgress();
    control.noteReportRun(ReportRun);
    EXPECT_EQ(ReportRun, control.runType());
    EXPECT_TRUE(host.calls.isEmpty());
}

} // namespace
