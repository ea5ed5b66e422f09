#pragma once

#include <QList>

#include <functional>

namespace sorel {

// The window's three workers, as flags of a mask.
enum Runner { LoadRunner = 1, DataManagerRunner = 2, ReportRunner = 4 };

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
    Export         // the report generator's export: reports run on this thread
};

// The runners whose work the action must not overlap: what it writes or clears is read by them.
int runnersToAvoid(RunAction action);
// Whether the action starts a run: closing is refused while one waits, and a Cancel drops it.
bool startsRun(RunAction action);
// Whether an action that avoids the runners of avoid may run while those of busy work.
bool mayRunBeside(int avoid, int busy);

// The actions asked for while a runner they must not overlap is busy, kept whole and run one
// after another in the order asked, never merged, each once its runners are idle. An action
// asked for while a kept one runs (its own steps) runs at once when its runners are idle.
class RunQueue {
public:
    using Busy = std::function<int()>;

    // busy answers the mask of the runners working now.
    explicit RunQueue(Busy busy);

    // Runs the action now when it may; otherwise keeps it and answers true: the caller returns.
    // canceled ends a kept start that a Cancel drops, as the start's run would end canceled.
    bool defer(RunAction action, std::function<void()> run,
               std::function<void()> canceled = nullptr);
    // Runs the kept actions in order while the first one's runners are idle; called after a
    // runner's end has been handled.
    void resume();
    // Drops every kept start (a Cancel), ends each with its canceled, in the order asked, and
    // answers their kinds.
    QList<RunAction> dropStarts();
    // Drops everything kept (the window is closing down).
    void clear();
    // Whether a kept action starts a run.
    bool holdsStart() const;
    bool isEmpty() const { return waiting_.isEmpty(); }

private:
    struct Waiting {
        RunAction action;
        std::function<void()> run;
        std::function<void()> canceled;
    };
    Busy busy_;
    QList<Waiting> waiting_;
    int depth_ = 0;
};

} // namespace sorel
