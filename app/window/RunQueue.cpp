#include "app/window/RunQueue.h"

#include <utility>

namespace sorel {

int runnersToAvoid(RunAction action)
{
    switch (action) {
    case RunAction::Update:
    case RunAction::DataMgrStart:
    case RunAction::Estimation:
    case RunAction::Bootstrap:
    case RunAction::DatasetSwitch:
    case RunAction::FitDrop:
    case RunAction::Reset:
    case RunAction::Export:
        // Reports read the data manager's results on their runner: none may run into a
        // rebuild, and the data manager runs one run at a time.
        return DataManagerRunner | ReportRunner;
    case RunAction::CloseReport:
    case RunAction::SaveOrPrint:
        // A report being generated must not be deleted or read under its runner.
        return ReportRunner;
    case RunAction::Load:
        // The data manager's jobs report through the load runner too: nothing may share it.
        return LoadRunner | DataManagerRunner | ReportRunner;
    }
    return LoadRunner | DataManagerRunner | ReportRunner;
}

bool startsRun(RunAction action)
{
    switch (action) {
    case RunAction::Update:
    case RunAction::DataMgrStart:
    case RunAction::Estimation:
    case RunAction::Bootstrap:
    case RunAction::Load:
        return true;
    case RunAction::DatasetSwitch:
    case RunAction::FitDrop:
    case RunAction::Reset:
    case RunAction::CloseReport:
    case RunAction::SaveOrPrint:
    case RunAction::Export:
        return false;
    }
    return false;
}

bool mayRunBeside(int avoid, int busy)
{
    return (avoid & busy) == 0;
}

RunQueue::RunQueue(Busy busy) : busy_(std::move(busy))
{
}

bool RunQueue::defer(RunAction action, std::function<void()> run, std::function<void()> canceled)
{
    // Nothing asked before it may be overtaken, except by the steps of the action running.
    const bool first = waiting_.isEmpty() || depth_ > 0;
    if (first && mayRunBeside(runnersToAvoid(action), busy_()))
        return false;
    waiting_.append({action, std::move(run), std::move(canceled)});
    return true;
}

void RunQueue::resume()
{
    if (depth_ > 0)
        return;
    while (!waiting_.isEmpty() && mayRunBeside(runnersToAvoid(waiting_.first().action), busy_())) {
        const Waiting next = waiting_.takeFirst();
        ++depth_;
        next.run();
        --depth_;
    }
}

QList<RunAction> RunQueue::dropStarts()
{
    QList<RunAction> dropped;
    QList<Waiting> kept;
    QList<Waiting> canceled;
    for (Waiting& waiting : waiting_)
        (startsRun(waiting.action) ? canceled : kept).append(std::move(waiting));
    waiting_ = kept;
    for (const Waiting& waiting : qAsConst(canceled)) {
        dropped.append(waiting.action);
        if (waiting.canceled)
            waiting.canceled();
    }
    return dropped;
}

void RunQueue::clear()
{
    waiting_.clear();
}

bool RunQueue::holdsStart() const
{
    for (const Waiting& waiting : waiting_)
        if (startsRun(waiting.action))
            return true;
    return false;
}

} // namespace sorel
