#pragma once

#include <QList>
#include <QPointer>

#include <functional>

class SorelReport;

namespace sorel {

// The window's three workers, as flags of a mask, and the ends of runs still being handled on
// the GUI thread after their worker stopped: a load's or data-manager run's (its progress is
// still shown) and a report run's (its texts are still being shown).
enum Runner {
    LoadRunner = 1,
    DataManagerRunner = 2,
    ReportRunner = 4,
    RunEndPending = 8,
    ReportTextsPending = 16,
    EveryRunner = LoadRunner | DataManagerRunner | ReportRunner | RunEndPending | ReportTextsPending
};

// What the window may be asked for while a worker is busy.
enum class RunAction {
    Update,        // an update run with its checks (updateData, a change slot, a load's end)
    DataMgrStart,  // a data-manager start of its own (the multi-run loop's)
    Estimation,    // "Compute"
    Bootstrap,     // "Estimate Full Variance"
    Load,          // a data-file load
    DatasetSwitch, // the data manager given another dataset
    FitDrop,       // the fit dropped after an equate or constrain change
    Reset,         // "Clear Data", "Factory Reset", a design change
    CloseReport,   // a report window closed, or the reports dropped (deleted)
    SaveOrPrint,   // Save As, print: a report's text read on this thread
    Export,        // the report generator's export: reports run on this thread
    ReportRun      // a run of reports, a refresh, a report given the data manager's results
};

// The runners whose work the action must not overlap: what it writes or clears is read by them.
int runnersToAvoid(RunAction action);
// Whether the action starts a run: closing is refused while one waits, and a Cancel drops it.
bool startsRun(RunAction action);
// Whether an action that avoids the runners of avoid may run while those of busy work.
bool mayRunBeside(int avoid, int busy);

// What the reports were asked for while a report run could not start, gathered into one run.
struct ReportRequests {
    QList<QPointer<SorelReport>> reports; // to run, each once, in the order asked
    bool refresh = false;                 // the visible reports and the docks' to run as well
    QList<int> attachKinds;               // kinds (or every kind) to take the data manager first

    bool isEmpty() const { return reports.isEmpty() && !refresh && attachKinds.isEmpty(); }
};

// What may overlap what on the window's workers.
//
// The actions asked for while a runner they must not overlap is busy, kept whole and run one
// after another in the order asked, never merged, each once its runners are idle. An action
// asked for while a kept one runs (its own steps) runs at once when its runners are idle.
//
// Report runs keep a lane of their own: what the reports are asked for while a run may not
// start (ReportRun's runners) is gathered and started as one run once it may, before the kept
// actions are looked at; the lane neither waits behind the kept actions nor holds them back.
class RunQueue {
public:
    using Busy = std::function<int()>;
    // Starts a report run of what was asked; called only while one may start.
    using ReportStarter = std::function<void(const ReportRequests& asked)>;

    // busy answers the mask of the runners working now.
    explicit RunQueue(Busy busy);

    // Runs the action now when it may; otherwise keeps it and answers true: the caller returns.
    // canceled ends a kept start that a Cancel drops, as the start's run would end canceled.
    bool defer(RunAction action, std::function<void()> run,
               std::function<void()> canceled = nullptr);
    // Starts the report lane when it may, then runs the kept actions in order while the first
    // one's runners are idle; called after a runner's end has been handled.
    void resume();
    // Drops every kept start (a Cancel), ends each with its canceled, in the order asked, and
    // answers their kinds.
    QList<RunAction> dropStarts();
    // Drops everything kept, report requests included (the window is closing down).
    void clear();
    // Whether a kept action starts a run.
    bool holdsStart() const;
    bool isEmpty() const { return waiting_.isEmpty(); }

    void setReportStarter(ReportStarter starter);
    // Whether a report run may start now: no worker busy, no run's end waiting to be handled.
    bool reportsMayStart() const;
    // Each keeps its request for the next report run; resumeReports starts it when it may.
    void askReports(const QList<SorelReport*>& reports);
    void askRefresh();
    void askAttach(int reportKind);
    // Starts a report run of everything asked for when one may start.
    void resumeReports();
    // Whether a run or a refresh of reports is asked for and not started.
    bool holdsReportRun() const { return requests_.refresh || !requests_.reports.isEmpty(); }
    // Forgets the reports asked to run: they are being deleted.
    void dropReportRuns() { requests_.reports.clear(); }
    // A report run counts as going until its last text is shown.
    void setReportTextsPending(bool pending) { reportTextsPending_ = pending; }

private:
    struct Waiting {
        RunAction action;
        std::function<void()> run;
        std::function<void()> canceled;
    };
    int busy() const;

    Busy busy_;
    QList<Waiting> waiting_;
    int depth_ = 0;
    ReportStarter reportStarter_;
    ReportRequests requests_;
    bool reportTextsPending_ = false;
};

} // namespace sorel
