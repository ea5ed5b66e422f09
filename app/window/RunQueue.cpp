#include "app/window/RunQueue.h"

#include "reports/SorelReport.h"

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
    case RunAction::ReportRun:
        // Reports read the data manager's results on their runner, and a run's end may still
        // rebuild those results on the GUI thread; the runner runs one run at a time, whose
        // texts are the worker's until they are shown.
        return EveryRunner;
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
    case RunAction::ReportRun:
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
    if (first && mayRunBeside(runnersToAvoid(action), busy()))
        return false;
    waiting_.append({action, std::move(run), std::move(canceled)});
    return true;
}

int RunQueue::busy() const
{
    return busy_() | (reportTextsPending_ ? ReportTextsPending : 0);
}

void RunQueue::resume()
{
    resumeReports();
    if (depth_ > 0)
        return;
    while (!waiting_.isEmpty() && mayRunBeside(runnersToAvoid(waiting_.first().action), busy())) {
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
    requests_ = ReportRequests();
}

bool RunQueue::holdsStart() const
{
    for (const Waiting& waiting : waiting_)
        if (startsRun(waiting.action))
            return true;
    return false;
}

void RunQueue::setReportStarter(ReportStarter starter)
{
    reportStarter_ = std::move(starter);
}

bool RunQueue::reportsMayStart() const
{
    return mayRunBeside(runnersToAvoid(RunAction::ReportRun), busy());
}

void RunQueue::askReports(const QList<SorelReport*>& reports)
{
    for (SorelReport* report : reports)
        if (!requests_.reports.contains(report))
            requests_.reports.append(report);
}

void RunQueue::askRefresh()
{
    requests_.refresh = true;
}

void RunQueue::askAttach(int reportKind)
{
    if (!requests_.attachKinds.contains(reportKind))
        requests_.attachKinds.append(reportKind);
}

void RunQueue::resumeReports()
{
    if (requests_.isEmpty() || !reportStarter_ || !reportsMayStart())
        return;
    const ReportRequests asked = std::exchange(requests_, ReportRequests());
    reportStarter_(asked);
}

} // namespace sorel
