// The run queue's decisions: which actions a busy worker holds back, which kept actions a Cancel
// drops, and how kept actions run: in the order asked, never merged, the steps of a running one
// at once, a Cancel dropping the kept starts only.
#include "app/window/RunQueue.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace sorel;

namespace {

// Both list tests ask for the actions in this order and compare ordered lists, so each expected
// list must keep the same relative order. An action added to the enum is only tested once it is
// added here too.
const QList<RunAction> EveryAction{
    RunAction::Update,      RunAction::DataMgrStart,  RunAction::Estimation, RunAction::Bootstrap,
    RunAction::Load,        RunAction::DatasetSwitch, RunAction::FitDrop,    RunAction::Reset,
    RunAction::CloseReport, RunAction::SaveOrPrint,   RunAction::Export};

QString actionName(RunAction action)
{
    return QString::number(int(action));
}

} // namespace

// What each busy worker holds back: a load only another load; the data manager everything but
// closing, saving and printing a report, which read no result it rebuilds; a report run
// everything.
TEST(RunQueueTest, EachBusyWorkerHoldsBackTheActionsThatMustNotOverlapIt)
{
    // One row is one busy worker. The actions missing from runAtOnce are the ones the queue must
    // keep.
    struct Case {
        const char* busy;
        int runner;
        QList<RunAction> runAtOnce;
    };
    const Case cases[] = {
        {"a load",
         LoadRunner,
         {RunAction::Update, RunAction::DataMgrStart, RunAction::Estimation, RunAction::Bootstrap,
          RunAction::DatasetSwitch, RunAction::FitDrop, RunAction::Reset, RunAction::CloseReport,
          RunAction::SaveOrPrint, RunAction::Export}},
        {"the data manager", DataManagerRunner, {RunAction::CloseReport, RunAction::SaveOrPrint}},
        {"a report run", ReportRunner, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.busy);
        QStringList ran;
        QStringList kept;
        // The queue does not store which workers are busy; it calls this function to find out.
        // Here the answer stays fixed for the whole row.
        RunQueue queue([&c] { return c.runner; });
        for (RunAction action : EveryAction) {
            const QString name = actionName(action);
            // A true result means the queue has taken the callback and will run it later. On false
            // the queue has not run it, and the caller must do so itself, which is why the name is
            // added here. If the queue ran it as well, the name would appear twice and the
            // comparison below would fail.
            if (queue.defer(action, [&ran, name] { ran << name; }))
                kept << name;
            else
                ran << name;
            // A kept action holds back every later one: each is asked with the queue empty.
            queue.clear();
        }
        QStringList expected;
        for (RunAction action : c.runAtOnce)
            expected << actionName(action);
        EXPECT_EQ(ran, expected);
        // Together with the list above this accounts for all eleven actions. With the data manager
        // busy, two run and nine are kept; with a report run, none run and eleven are kept.
        EXPECT_EQ(ran.size() + kept.size(), EveryAction.size());
    }
}

// Only the actions that start a run are dropped by a Cancel, each ended as its run would end
// cancelled; the others stay kept and run, in the order asked, once the workers are idle.
TEST(RunQueueTest, ACancelDropsExactlyTheKeptActionsThatStartARun)
{
    // The runners are bits of one mask. With all three set, every action meets a worker it must
    // avoid, so the ASSERT_TRUE below holds for each of them.
    int busy = LoadRunner | DataManagerRunner | ReportRunner;
    QStringList ran;
    QStringList canceled;
    RunQueue queue([&busy] { return busy; });
    for (RunAction action : EveryAction) {
        const QString name = actionName(action);
        ASSERT_TRUE(queue.defer(
            action, [&ran, name] { ran << name; }, [&canceled, name] { canceled << name; }));
    }
    const QList<RunAction> starts{RunAction::Update, RunAction::DataMgrStart, RunAction::Estimation,
                                  RunAction::Bootstrap, RunAction::Load};
    // The dropped actions come back in the order they were asked for. Here that is the first five
    // of the eleven, and the other six stay in the queue.
    EXPECT_EQ(queue.dropStarts(), starts);
    QStringList expectedCanceled;
    for (RunAction action : starts)
        expectedCanceled << actionName(action);
    EXPECT_EQ(canceled, expectedCanceled);
    // Dropping a start calls its second callback and never its first, and the actions left behind
    // must wait while the workers are still busy.
    EXPECT_TRUE(ran.isEmpty());

    busy = 0;
    queue.resume();
    QStringList expectedRan;
    for (RunAction action : EveryAction)
        if (!starts.contains(action))
            expectedRan << actionName(action);
    EXPECT_EQ(ran, expectedRan);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(RunQueueTest, AnActionMayRunOnlyBesideWorkersItDoesNotAvoid)
{
    struct Case {
        int avoid;
        int busy;
        bool may;
    };
    // An action may run when its avoid mask and the busy mask share no bit. Avoiding ReportRunner,
    // it may run beside DataManagerRunner | LoadRunner, but not beside ReportRunner | LoadRunner,
    // where one shared bit is enough to stop it.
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
    // The lambda reads busy afresh on each call, so a test changes the workers by assigning to
    // busy. The queue is not told of the change; kept actions wait for resume(). It is declared
    // last so that it is destroyed before the members its callbacks refer to.
    RunQueue queue{[this] { return busy; }};

    // Plays the part of a caller: it runs the action itself when the queue does not keep it. The
    // name is captured by value because a kept callback runs after this call has returned.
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
    // An update does not avoid a load, so it is not kept although a worker is busy.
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
    // This callback makes the data manager busy again, as a real start would. The queue must
    // therefore ask for the busy workers again after each action it runs: the first resume() stops
    // after "update 1", and "update 2" needs a second one.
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
        // "update" is already waiting at this point, and normally a waiting action holds back
        // every later one. A step of the running action is exempt; if it were kept, it would land
        // behind "update" and the reset would be split by another request.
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
    // "close" could run beside the data manager, but "reset" is still ahead of it, so dropping the
    // starts around them lets nothing run yet.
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
    // With every runner busy each action is sure to be kept, so a false from holdsStart() comes
    // from the kind of action and not from an empty queue.
    busy = DataManagerRunner | ReportRunner | LoadRunner;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        // Without this, a start kept by an earlier row would still be in the queue and would
        // answer for the rows after it.
        queue.clear();
        ask(c.action, "action");
        EXPECT_EQ(queue.holdsStart(), c.holds);
    }
}

TEST_F(RunQueueOrderTest, ReportRequestsAreGatheredIntoOneRunBesideTheKeptActions)
{
    QList<ReportRequests> started;
    // The starter stands in for the report run and records what it is handed, so the size of the
    // list is the number of runs started.
    queue.setReportStarter([&started](const ReportRequests& asked) { started << asked; });
    busy = RunEndPending;
    // Kind 3 is asked for twice around a refresh. The three requests must end up as one run, with
    // the refresh flag set and 3 listed once.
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
    // Reports have a second condition besides idle workers. Even with busy at 0, resumeReports()
    // starts nothing while texts are pending.
    queue.setReportTextsPending(true);
    queue.resumeReports();
    EXPECT_TRUE(started.isEmpty()) << "the texts of the run before are still being shown";
    queue.setReportTextsPending(false);
    queue.resume();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started.first().refresh);
    EXPECT_EQ(started.first().attachKinds, QList<int>({3}));
    EXPECT_FALSE(queue.holdsReportRun());
    // Starting the run used up the gathered requests, so another resume() finds nothing to start.
    queue.resume();
    EXPECT_EQ(started.size(), 1);
}
