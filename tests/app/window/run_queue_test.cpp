// The run queue's decisions: which workers each action must not overlap, which actions start a
// run, and how kept actions run: in the order asked, never merged, the steps of a running one
// at once, a Cancel dropping the kept starts only.
#include "app/window/RunQueue.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace sorel;

namespace {

struct ActionCase {
    RunAction action;
    int avoided;
    bool starts;
};

const ActionCase ActionCases[] = {
    {RunAction::Update, DataManagerRunner | ReportRunner, true},
    {RunAction::DataMgrStart, DataManagerRunner | ReportRunner, true},
    {RunAction::Estimation, DataManagerRunner | ReportRunner, true},
    {RunAction::Bootstrap, DataManagerRunner | ReportRunner, true},
    {RunAction::Load, LoadRunner | DataManagerRunner | ReportRunner, true},
    {RunAction::DatasetSwitch, DataManagerRunner | ReportRunner, false},
    {RunAction::FitDrop, DataManagerRunner | ReportRunner, false},
    {RunAction::Reset, DataManagerRunner | ReportRunner, false},
    {RunAction::CloseReport, ReportRunner, false},
    {RunAction::SaveOrPrint, ReportRunner, false},
    {RunAction::Export, DataManagerRunner | ReportRunner, false},
    {RunAction::ReportRun, EveryRunner, false},
};

} // namespace

TEST(RunQueueTest, EachActionAvoidsTheWorkersThatReadWhatItChanges)
{
    for (const ActionCase& c : ActionCases) {
        SCOPED_TRACE(int(c.action));
        EXPECT_EQ(runnersToAvoid(c.action), c.avoided);
        EXPECT_EQ(startsRun(c.action), c.starts);
    }
}

TEST(RunQueueTest, AnActionMayRunOnlyBesideWorkersItDoesNotAvoid)
{
    struct Case {
        int avoid;
        int busy;
        bool may;
    };
    const Case cases[] = {
        {DataManagerRunner | ReportRunner, 0, true},
        {DataManagerRunner | ReportRunner, LoadRunner, true},
        {DataManagerRunner | ReportRunner, DataManagerRunner, false},
        {DataManagerRunner | ReportRunner, ReportRunner, false},
        {ReportRunner, DataManagerRunner | LoadRunner, true},
        {ReportRunner, ReportRunner | LoadRunner, false},
        {LoadRunner | DataManagerRunner | ReportRunner, LoadRunner, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.avoid) + " " + std::to_string(c.busy));
        EXPECT_EQ(mayRunBeside(c.avoid, c.busy), c.may);
    }
}

class RunQueueOrderTest : public ::testing::Test {
protected:
    int busy = 0;
    QStringList ran;
    RunQueue queue{[this] { return busy; }};

    bool ask(RunAction action, const QString& name)
    {
        const bool kept = queue.defer(
            action, [this, name] { ran << name; }, [this, name] { ran << name + " canceled"; });
        if (!kept)
            ran << name;
        return kept;
    }
};

TEST_F(RunQueueOrderTest, AnActionRunsAtOnceWhileItsWorkersAreIdle)
{
    busy = LoadRunner;
    EXPECT_FALSE(ask(RunAction::Update, "update"));
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(RunQueueOrderTest, KeptActionsRunInTheOrderAskedNeverMerged)
{
    busy = DataManagerRunner;
    EXPECT_TRUE(ask(RunAction::Update, "update 1"));
    EXPECT_TRUE(ask(RunAction::Update, "update 2"));
    // Its workers are idle, but it may not overtake what was asked before it.
    EXPECT_TRUE(ask(RunAction::CloseReport, "close"));
    EXPECT_TRUE(ask(RunAction::Update, "update 3"));
    EXPECT_TRUE(queue.holdsStart());
    busy = 0;
    queue.resume();
    EXPECT_EQ(ran, QStringList({"update 1", "update 2", "close", "update 3"}));
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(RunQueueOrderTest, AKeptActionThatStartsAWorkerHoldsTheRestBack)
{
    busy = DataManagerRunner;
    queue.defer(RunAction::Update, [this] {
        ran << "update 1";
        busy = DataManagerRunner;
    });
    ask(RunAction::Update, "update 2");
    busy = 0;
    queue.resume();
    EXPECT_EQ(ran, QStringList({"update 1"}));
    busy = 0;
    queue.resume();
    EXPECT_EQ(ran, QStringList({"update 1", "update 2"}));
}

TEST_F(RunQueueOrderTest, TheStepsOfARunningActionRunAtOnce)
{
    busy = ReportRunner;
    queue.defer(RunAction::Reset, [this] {
        ran << "reset";
        EXPECT_FALSE(ask(RunAction::Update, "its update"));
    });
    ask(RunAction::Update, "update");
    busy = 0;
    queue.resume();
    EXPECT_EQ(ran, QStringList({"reset", "its update", "update"}));
}

TEST_F(RunQueueOrderTest, ACancelDropsTheKeptStartsOnly)
{
    busy = DataManagerRunner;
    ask(RunAction::Update, "update");
    ask(RunAction::Reset, "reset");
    ask(RunAction::Estimation, "estimate");
    ask(RunAction::CloseReport, "close");
    const QList<RunAction> dropped = queue.dropStarts();
    EXPECT_EQ(dropped, QList<RunAction>({RunAction::Update, RunAction::Estimation}));
    EXPECT_EQ(ran, QStringList({"update canceled", "estimate canceled"}));
    EXPECT_FALSE(queue.holdsStart());
    busy = 0;
    queue.resume();
    EXPECT_EQ(ran, QStringList({"update canceled", "estimate canceled", "reset", "close"}));
}

TEST_F(RunQueueOrderTest, OnlyAKeptStartHoldsTheWindowOpen)
{
    struct Case {
        RunAction action;
        bool holds;
    };
    const Case cases[] = {{RunAction::Update, true},       {RunAction::Load, true},
                          {RunAction::Estimation, true},   {RunAction::Bootstrap, true},
                          {RunAction::CloseReport, false}, {RunAction::DatasetSwitch, false},
                          {RunAction::FitDrop, false},     {RunAction::Reset, false},
                          {RunAction::SaveOrPrint, false}, {RunAction::Export, false}};
    busy = DataManagerRunner | ReportRunner | LoadRunner;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        queue.clear();
        ask(c.action, "action");
        EXPECT_EQ(queue.holdsStart(), c.holds);
    }
}

TEST_F(RunQueueOrderTest, ReportRequestsAreGatheredIntoOneRunBesideTheKeptActions)
{
    QList<ReportRequests> started;
    queue.setReportStarter([&started](const ReportRequests& asked) { started << asked; });
    busy = RunEndPending;
    queue.askAttach(3);
    queue.askRefresh();
    queue.askAttach(3);
    EXPECT_FALSE(queue.reportsMayStart());
    EXPECT_TRUE(queue.holdsReportRun());
    // A run's end not handled yet holds the reports back, never an action that may run.
    EXPECT_FALSE(ask(RunAction::SaveOrPrint, "save"));
    queue.resume();
    EXPECT_TRUE(started.isEmpty());

    busy = 0;
    queue.setReportTextsPending(true);
    queue.resumeReports();
    EXPECT_TRUE(started.isEmpty()) << "the texts of the run before are still being shown";
    queue.setReportTextsPending(false);
    queue.resume();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started.first().refresh);
    EXPECT_EQ(started.first().attachKinds, QList<int>({3}));
    EXPECT_FALSE(queue.holdsReportRun());
    queue.resume();
    EXPECT_EQ(started.size(), 1);
}
