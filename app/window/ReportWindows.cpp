#include "app/window/ReportWindows.h"

#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "framework/mainwindow/ZorSubWidget.h"
#include "framework/report/PagedDocument.h"
#include "framework/report/QtRTextWidget.h"
#include "panels/mixing/MixingWidget.h"
#include "panels/taglife/TagLifeWidget.h"
#include "reports/SorelReport.h"
#include "reports/export/OutputFileName.h"
#include "reports/export/SorelExporter.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextEdit>

namespace sorel {

namespace {

// Report kinds run from 0 to 11; 12 stands for all of them.
constexpr int LastReportKind = 11;
constexpr int EveryReportKind = 12;

bool isPlotPanel(int subWindowId)
{
    return subWindowId == SorelWindow::MixingWindow || subWindowId == SorelWindow::TagLifeWindow;
}

QString programName()
{
    return SorelSettings::instance()->stringValue(ProgramNameKey);
}

} // namespace

ReportWindows::ReportWindows(SorelWindow& window) : QObject(&window), window_(window)
{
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
    const int windowId = window_.reportWindowMap().value(reportKind, -1);
    if (windowId < 0)
        return;
    SorelReport* report = ReportRegistry::get(reportKind, false);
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
    report->updateText();
    window_.showSubWindow(windowId);
}

void ReportWindows::run(int reportKind)
{
    if (auto* report = qobject_cast<SorelReport*>(window_.report(reportKind)))
        start({report});
}

bool ReportWindows::workersBusy() const
{
    // A finished run counts until its end has been handled: a report run's texts are not
    // taken yet, and the end of a data-manager run still rebuilds results on this thread.
    return !running_.isEmpty() || window_.reportRunner()->isRunning() || window_.isRunPending();
}

bool ReportWindows::isBusy() const
{
    return workersBusy() || refreshWaiting_ || !waiting_.isEmpty();
}

void ReportWindows::start(const QList<SorelReport*>& jobs)
{
    watchDataMgr();
    for (SorelReport* job : jobs)
        if (!waiting_.contains(job))
            waiting_.append(job);
    startWaiting();
}

void ReportWindows::startWaiting()
{
    if (workersBusy())
        return;
    const QList<int> attaching = attachWaiting_;
    attachWaiting_.clear();
    for (int kind : attaching)
        attachNow(kind);
    // Every report takes the data manager's results of now: a run since it last took them
    // may have rebuilt (and freed) what it pointed to.
    QList<zor::ThreadRunnable*> jobs;
    for (const QPointer<SorelReport>& job : qAsConst(waiting_))
        if (job) {
            job->setDataMgr(window_.dataMgr());
            jobs.append(job.data());
            running_.append(job);
        }
    waiting_.clear();
    if (jobs.isEmpty())
        return;
    zor::ThreadRunner* runner = window_.reportRunner();
    runner->setRunnables(jobs);
    runner->start(QThread::InheritPriority);
}

void ReportWindows::onRunFinished()
{
    window_.reportRunner()->wait();
    // The progress dialog may belong to a load or an update that is still going.
    if (!window_.isRunPending())
        window_.stopProgress();
    const QList<QPointer<SorelReport>> finished = running_;
    running_.clear();
    for (const QPointer<SorelReport>& report : finished) {
        if (!report)
            continue;
        report->updateText();
        report->textWidget()->show();
        if (QMdiSubWindow* sub = window_.reportSubWindow(report->reportKind())) {
            sub->show();
            sub->raise();
        }
        report->textWidget()->raise();
    }
    if (refreshWaiting_)
        refresh();
    else
        startWaiting();
}

void ReportWindows::refresh()
{
    watchDataMgr();
    if (workersBusy()) {
        refreshWaiting_ = true;
        return;
    }
    refreshWaiting_ = false;
    QList<SorelReport*> jobs;
    for (int kind = 0; kind <= LastReportKind; ++kind) {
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
    start(jobs);
    for (int kind : {OutputSelectionSingleModelKind, OutputSelectionMultiModelKind})
        if (auto* selection = ModelRegistry::get<OutputSelectionModel>(kind, false))
            selection->update();
}

void ReportWindows::watchDataMgr()
{
    if (sorel::DataMgr* dataMgr = window_.dataMgr())
        connect(dataMgr, &QThread::finished, this, &ReportWindows::onDataMgrFinished,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void ReportWindows::onDataMgrFinished()
{
    // finished() comes just before the thread stops counting as running.
    window_.dataMgr()->wait();
    if (refreshWaiting_)
        refresh();
    else
        startWaiting();
}

void ReportWindows::attach(int reportKind)
{
    watchDataMgr();
    if (window_.isRunPending()) {
        if (!attachWaiting_.contains(reportKind))
            attachWaiting_.append(reportKind);
        return;
    }
    attachNow(reportKind);
}

void ReportWindows::attachNow(int reportKind)
{
    // A report takes its inputs only between runs.
    window_.reportRunner()->wait();
    for (int kind = 0; kind <= LastReportKind; ++kind) {
        if (reportKind != EveryReportKind && kind != reportKind)
            continue;
        if (SorelReport* report = ReportRegistry::get(kind, false))
            report->setDataMgr(window_.dataMgr());
    }
}

void ReportWindows::closeAll()
{
    for (int kind = 0; kind <= LastReportKind; ++kind)
        if (window_.report(kind))
            window_.closeReport(kind);
}

void ReportWindows::dropReports(bool keepDocks)
{
    window_.reportRunner()->wait();
    for (int kind = 0; kind <= LastReportKind; ++kind) {
        SorelReport* report = ReportRegistry::get(kind, false);
        if (!report)
            continue;
        if (isDockReport(report)) {
            if (!keepDocks)
                ReportRegistry::remove(kind, false);
        } else if (window_.reportSubWindow(kind)) {
            window_.closeReport(kind);
        } else {
            ReportRegistry::remove(kind, true);
        }
    }
    waiting_.clear();
}

QString ReportWindows::savePrefix() const
{
    const QString folder = SorelSettings::instance()->directory(PrevOutFileKey, true);
    return outputPrefix(folder, datasetBaseName(window_.currentDataset()), QDir::separator()) +
           QLatin1Char('_');
}

void ReportWindows::saveAs()
{
    QMdiSubWindow* active = window_.activeSubWindow();
    if (!active)
        return;
    const int id = window_.subWindowId(active);
    SorelSettings* settings = SorelSettings::instance();
    const QString prefix = savePrefix();
    if (window_.isReportWindow(id)) {
        const int kind = window_.reportWindowMap().key(id, -1);
        auto* report = qobject_cast<SorelReport*>(window_.report(kind));
        if (!report)
            return;
        window_.reportRunner()->wait();
        const QString file = zor::prompter().saveFileName(
            &window_, tr("Save Report"), prefix + report->shortName + QStringLiteral(".rtf"),
            QStringLiteral("Rich Text Format (*.rtf)"));
        if (file.isEmpty())
            return;
        if (!SorelExporter::writeReportFile(file, report->html()))
            zor::prompter().message(&window_, QMessageBox::Critical, programName(),
                                    QStringLiteral("Can't open \"") + file +
                                        QStringLiteral("\" for writing."),
                                    QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
        settings->setDirFromFile(PrevOutFileKey, file);
    } else if (isPlotPanel(id)) {
        auto* panel = dynamic_cast<zor::ZorSubWidget*>(window_.subWindowWidget(id));
        if (!panel)
            return;
        const QString file = panel->savePlot(prefix + safeFileNamePart(panel->windowTitle()),
                                             settings->value(GraphOutputWidthKey).toInt(),
                                             settings->value(GraphOutputHeightKey).toInt());
        if (!file.isEmpty())
            settings->setDirFromFile(PrevOutFileKey, file);
    }
}

void ReportWindows::print()
{
    QMdiSubWindow* active = window_.activeSubWindow();
    if (!active)
        return;
    const int id = window_.subWindowId(active);
    QPrinter printer;
    QPrintDialog dialog(&printer, &window_);
    dialog.setWindowTitle(window_.isReportWindow(id) ? tr("Print Document") : tr("Print Plot"));
    if (zor::prompter().exec(&dialog) == QDialog::Accepted)
        printWindow(id, &printer);
}

void ReportWindows::printPreview()
{
    if (!window_.activeSubWindow())
        return;
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, &window_);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &window_,
            &SorelWindow::printPreviewPaintRequested);
    zor::prompter().exec(&dialog);
}

void ReportWindows::printWindow(int subWindowId, QPrinter* printer)
{
    QWidget* content = window_.subWindowWidget(subWindowId);
    if (window_.isReportWindow(subWindowId)) {
        window_.reportRunner()->wait();
        // Laid out at the printer's page width, wide tables scaled down to it.
        if (auto* text = qobject_cast<zor::QtRTextWidget*>(content))
            zor::printDocument(*text->textEdit()->document(), printer);
    } else if (isPlotPanel(subWindowId)) {
        if (auto* panel = dynamic_cast<zor::ZorSubWidget*>(content))
            panel->print(printer);
    }
}

void ReportWindows::createSelectedOutputs(const QList<int>& reportKinds,
                                          const QList<int>& plotKinds)
{
    for (int kind : reportKinds)
        if (!ReportRegistry::get(kind, false))
            ReportRegistry::create(kind, nullptr);
    for (int kind : plotKinds)
        if (!PlotRegistry::get(kind, false))
            PlotRegistry::create(kind);
}

void ReportWindows::exportSelection(const QString& prefix)
{
    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, true);
    if (!selection)
        return;
    const QList<int> reports = selection->selectedReports();
    const QList<int> plots = selection->selectedPlots();
    sorel::DataMgr* dataMgr = window_.dataMgr();
    // The exported reports read the data manager's results.
    if (dataMgr)
        dataMgr->wait();
    window_.createSelectedOutputs(reports, plots);
    SorelExporter exporter(window_.reportRunner());
    QStringList failed = exporter.exportReports(dataMgr, prefix, reports);
    failed += exporter.exportPlots(dataMgr, prefix, plots);
    redrawExportedPlots(plots);
    if (failed.isEmpty())
        zor::prompter().message(
            &window_, QMessageBox::Information, QStringLiteral("Report Generator"),
            QStringLiteral("Reports Created"), QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
    else
        showUnwrittenFiles(failed);
}

void ReportWindows::showUnwrittenFiles(const QStringList& files)
{
    zor::prompter().message(&window_, QMessageBox::Critical, QStringLiteral("Report Generator"),
                            SorelExporter::unwrittenFilesText(files), QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}

void ReportWindows::redrawExportedPlots(const QList<int>& plotKinds)
{
    if (plotKinds.contains(MixingPlotKind))
        if (auto* mixing =
                qobject_cast<MixingWidget*>(window_.subWindowWidget(SorelWindow::MixingWindow)))
            mixing->updateWidget();
    const bool tagLifePlots = plotKinds.contains(TagLifeDataPlotKind) ||
                              plotKinds.contains(TagLifeByDetPlotKind) ||
                              plotKinds.contains(TagLifeByRelPlotKind);
    if (tagLifePlots)
        if (auto* tagLife =
                qobject_cast<TagLifeWidget*>(window_.subWindowWidget(SorelWindow::TagLifeWindow)))
            tagLife->redrawPlots();
}

} // namespace sorel
