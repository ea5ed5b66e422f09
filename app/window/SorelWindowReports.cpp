// Reports in the window: the docks, opening and running reports, their refresh, Save As,
// printing and the report generator's export. ReportWindows keeps the runs, PrintAndSave the
// print and save actions, ReportExport the export.
#include "app/window/SorelWindow.h"

#include "app/window/PrintAndSave.h"
#include "app/window/ReportExport.h"
#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/report/QtRTextWidget.h"
#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"

#include <QDockWidget>
#include <QMenu>

namespace {

// A report of the kind run at once in this thread, for a dock; null without a creator.
SorelReport* dockReport(int kind, zor::ThreadRunner* runner)
{
    SorelReport* report = sorel::ReportRegistry::create(kind, runner);
    if (report) {
        report->run();
        report->updateText();
    }
    return report;
}

} // namespace

void SorelWindow::createDockWidgets()
{
    statusReport_ = dockReport(sorel::DatasetReportKind, reportRunner_);
    tagLifeDataReport_ = dockReport(sorel::TagLifeDataReportKind, reportRunner_);
    reports_->setDockReports(statusReport_, tagLifeDataReport_);
    const struct {
        SorelReport* report;
        const char* title;
        DockId id;
    } docks[] = {{statusReport_, "Status Report", StatusReportDock},
                 {tagLifeDataReport_, "Tag Life Data Report", TagLifeDataReportDock}};
    for (const auto& dock : docks) {
        if (!dock.report)
            continue;
        auto* widget = new QDockWidget(tr(dock.title), this);
        widget->setObjectName(QString::fromLatin1(dock.title));
        widget->setWidget(dock.report->textWidget());
        if (QMenu* view = menu(ViewMenu))
            view->addAction(widget->toggleViewAction());
        addDockWidget(Qt::RightDockWidgetArea, widget, dock.id);
    }
}

void SorelWindow::openReport(int reportKind)
{
    reports_->open(reportKind);
}

void SorelWindow::runReport(int reportKind)
{
    if (!report(reportKind))
        return;
    runControl_->noteReportRun();
    reports_->run(reportKind);
}

void SorelWindow::onReportComplete()
{
    reports_->onRunFinished();
}

void SorelWindow::updateReports()
{
    reports_->refresh();
}

// Every report but the docks' is forgotten: those the window shows and those made for export,
// which were built for the study design of their day.
void SorelWindow::resetReports()
{
    if (runControl_->defer(sorel::RunAction::CloseReport, [this] { resetReports(); }))
        return;
    reports_->dropReports(true);
}

void SorelWindow::attachDataMgr(int reportKind)
{
    reports_->attach(reportKind);
}

void SorelWindow::onPrecisionChanged()
{
    updateReports();
}

// Save As, printing and the export run on this thread once the report runner (and for the
// export the data manager) is idle.
void SorelWindow::doActionSaveAs()
{
    if (!runControl_->defer(sorel::RunAction::SaveOrPrint, [this] { printAndSave_->saveAs(); }))
        printAndSave_->saveAs();
}

void SorelWindow::doActionPrint()
{
    if (!runControl_->defer(sorel::RunAction::SaveOrPrint, [this] { printAndSave_->print(); }))
        printAndSave_->print();
}

void SorelWindow::doActionPrintPreview()
{
    if (!runControl_->defer(sorel::RunAction::SaveOrPrint,
                            [this] { printAndSave_->printPreview(); }))
        printAndSave_->printPreview();
}

void SorelWindow::printPreviewPaintRequested(QPrinter* printer)
{
    if (const std::optional<zor::SubWindowKey> id = subWindowId(activeSubWindow()))
        printWindow(*id, printer);
}

void SorelWindow::printWindow(zor::SubWindowKey subWindowId, QPrinter* printer)
{
    printAndSave_->printWindow(subWindowId, printer);
}

void SorelWindow::onExportRequested(const QString& prefix)
{
    if (!runControl_->defer(sorel::RunAction::Export,
                            [this, prefix] { export_->exportSelection(prefix); }))
        export_->exportSelection(prefix);
}

void SorelWindow::createSelectedOutputs(const QList<int>& reportKinds, const QList<int>& plotKinds)
{
    sorel::ReportExport::createSelectedOutputs(reportKinds, plotKinds);
}
