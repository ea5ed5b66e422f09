#include "app/window/ReportWindows.h"

#include "app/window/RunController.h"
#include "app/window/RunQueue.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/report/QtRTextWidget.h"
#include "reports/SorelReport.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"

#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace sorel {

ReportWindows::ReportWindows(SorelWindow& window) : QObject(&window), window_(window)
{
    queue().setReportStarter([this](const ReportRequests& asked) { startAsked(asked); });
}

RunQueue& ReportWindows::queue() const
{
    return *window_.runControl()->runQueue();
}

void ReportWindows::setDockReports(SorelReport* status, SorelReport* tagLifeData)
{
    status_ = status;
    tagLifeData_ = tagLifeData;
}

bool ReportWindows::isDockReport(const SorelReport* report) const
{
    return report && (report == status_ || report == tagLifeData_);
}

void ReportWindows::open(int reportKind)
{
    const auto found = window_.reportWindowMap().constFind(reportKind);
    if (found == window_.reportWindowMap().cend())
        return;
    const zor::SubWindowKey windowId = found.value();
    SorelReport* report = ReportRegistry::get(reportKind, IfMissing::GiveNull);
    if (!report) {
        report = ReportRegistry::create(reportKind, window_.reportRunner());
        if (!report)
            return;
        window_.setReport(reportKind, report);
        attach(reportKind);
    }
    if (!window_.reportSubWindow(reportKind)) {
        window_.setReport(reportKind, report);
        QMdiSubWindow* sub = window_.addReportWindow(windowId, reportKind, report);
        sub->setWindowIcon(QIcon(QStringLiteral(":/images/sorel.png")));
        sub->setWindowTitle(SorelReport::reportTitle(reportKind));
        // A report's text widget asks for little room; open its window at a size its tables
        // can be read in.
        sub->resize(sub->size().expandedTo(QSize(720, 540)));
        attach(reportKind);
        window_.runReport(reportKind);
        return;
    }
    if (report->getDirty()) {
        window_.runReport(reportKind);
        return;
    }
    // A report of the run under way is the worker's until that run ends, which shows its text.
    if (!running_.contains(report))
        report->updateText();
    window_.showSubWindow(windowId);
}

void ReportWindows::run(int reportKind)
{
    if (auto* report = qobject_cast<SorelReport*>(window_.report(reportKind)))
        start({report});
}

bool ReportWindows::isBusy() const
{
    // A finished run counts until its end has been handled: a report run's texts are not
    // taken yet, and the end of a data-manager run still rebuilds results on this thread.
    return !queue().reportsMayStart() || queue().holdsReportRun();
}

void ReportWindows::start(const QList<SorelReport*>& jobs)
{
    queue().askReports(jobs);
    queue().resumeReports();
}

void ReportWindows::startAsked(const ReportRequests& asked)
{
    QList<QPointer<SorelReport>> reports = asked.reports;
    if (asked.refresh) {
        for (SorelReport* job : refreshed())
            if (!reports.contains(job))
                reports.append(job);
    }
    for (int kind : asked.attachKinds)
        attachNow(kind);
    // Every report takes the data manager's results of now: a run since it last took them
    // may have rebuilt (and freed) what it pointed to.
    QList<zor::ThreadRunnable*> jobs;
    for (const QPointer<SorelReport>& job : qAsConst(reports))
        if (job) {
            job->setDataMgr(window_.dataMgr());
            jobs.append(job.data());
            running_.append(job);
        }
    if (!jobs.isEmpty()) {
        queue().setReportTextsPending(true);
        zor::ThreadRunner* runner = window_.reportRunner();
        runner->setRunnables(jobs);
        runner->start(QThread::InheritPriority);
    }
    if (asked.refresh) {
        for (int kind : {OutputSelectionSingleModelKind, OutputSelectionMultiModelKind})
            if (auto* selection =
                    ModelRegistry::get<OutputSelectionModel>(kind, IfMissing::GiveNull))
                selection->update();
    }
}

void ReportWindows::onRunFinished()
{
    window_.reportRunner()->wait();
    // The progress dialog may belong to a load or an update that is still going.
    if (!window_.runControl()->isRunPending())
        window_.stopProgress();
    showFinished();
}

void ReportWindows::showFinished()
{
    while (!running_.isEmpty()) {
        const QPointer<SorelReport> report = running_.takeFirst();
        queue().setReportTextsPending(!running_.isEmpty());
        if (!report)
            continue;
        report->updateText();
        zor::QtRTextWidget* text = report->textWidget();
        text->show();
        if (QMdiSubWindow* sub = window_.reportSubWindow(report->reportKind())) {
            sub->show();
            sub->raise();
            // The report in front is the active one: the window the user was in, now behind
            // it, comes back with one click, which a still active window would not.
            window_.mdiArea()->setActiveSubWindow(sub);
        }
        text->raise();
        if (!running_.isEmpty()) {
            QMetaObject::invokeMethod(this, &ReportWindows::showFinished, Qt::QueuedConnection);
            return;
        }
    }
    queue().resumeReports();
}

void ReportWindows::refresh()
{
    queue().askRefresh();
    queue().resumeReports();
}

QList<SorelReport*> ReportWindows::refreshed() const
{
    QList<SorelReport*> jobs;
    for (int kind = 0; kind < ReportKindCount; ++kind) {
        auto* report = qobject_cast<SorelReport*>(window_.report(kind));
        if (!report)
            continue;
        if (report->textWidget()->isVisible())
            jobs.append(report);
        else
            report->setDirty(true);
    }
    for (SorelReport* dock : {status_.data(), tagLifeData_.data()})
        if (dock)
            jobs.append(dock);
    return jobs;
}

void ReportWindows::attach(int reportKind)
{
    if (!queue().reportsMayStart()) {
        queue().askAttach(reportKind);
        return;
    }
    attachNow(reportKind);
}

void ReportWindows::attachNow(int reportKind)
{
    // A report takes its inputs only between runs: attach and startAsked call this only
    // while the workers are idle.
    for (int kind = 0; kind < ReportKindCount; ++kind) {
        if (reportKind != EveryReportKind && kind != reportKind)
            continue;
        if (SorelReport* report = ReportRegistry::get(kind, IfMissing::GiveNull))
            report->setDataMgr(window_.dataMgr());
    }
}

void ReportWindows::closeAll()
{
    for (int kind = 0; kind < ReportKindCount; ++kind)
        if (window_.report(kind))
            window_.closeReport(kind);
}

void ReportWindows::dropReports(bool keepDocks)
{
    for (int kind = 0; kind < ReportKindCount; ++kind) {
        SorelReport* report = ReportRegistry::get(kind, IfMissing::GiveNull);
        if (!report)
            continue;
        if (isDockReport(report)) {
            if (!keepDocks)
                ReportRegistry::remove(kind, OnRemove::Forget);
        } else if (window_.reportSubWindow(kind)) {
            window_.closeReport(kind);
        } else {
            ReportRegistry::remove(kind, OnRemove::Delete);
        }
    }
    queue().dropReportRuns();
}

} // namespace sorel
