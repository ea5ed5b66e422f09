/*
 * Writes the outputs chosen in the single-run selection and sums up the result in one message box.
 * exportSelection first has the missing reports and plots created, then lets a SorelExporter write
 * both lists and joins the names of the files that failed. Open plot panels are drawn again before
 * the box appears.
 */
#include "app/window/ReportExport.h"

#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/Prompter.h"
#include "panels/mixing/MixingWidget.h"
#include "panels/taglife/TagLifeWidget.h"
#include "reports/export/SorelExporter.h"
#include "reports/export/UnwrittenFilesBox.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"

namespace sorel {

ReportExport::ReportExport(SorelWindow& window) : window_(window)
{
}

void ReportExport::createSelectedOutputs(const QList<int>& reportKinds, const QList<int>& plotKinds)
{
    // Kinds already held are left alone, so open windows keep their objects and a kind listed
    // twice is created once.
    for (int kind : reportKinds)
        if (!ReportRegistry::get(kind, IfMissing::GiveNull))
            ReportRegistry::create(kind, nullptr);
    for (int kind : plotKinds)
        if (!PlotRegistry::get(kind, IfMissing::GiveNull))
            PlotRegistry::create(kind);
}

void ReportExport::exportSelection(const QString& prefix)
{
    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, IfMissing::Create);
    if (!selection)
        return;
    const QList<int> reports = selection->selectedReports();
    const QList<int> plots = selection->selectedPlots();
    sorel::DataMgr* dataMgr = window_.dataMgr();
    window_.createSelectedOutputs(reports, plots);
    SorelExporter exporter;
    QString reason;
    QStringList failed = exporter.exportReports(dataMgr, prefix, reports, &reason);
    // Plots are written even if some reports failed. Both calls share one reason string, shown
    // next to the joined list.
    failed += exporter.exportPlots(dataMgr, prefix, plots, &reason);
    redrawExportedPlots(plots);
    if (failed.isEmpty())
        zor::prompter().message(
            &window_, QMessageBox::Information, QStringLiteral("Report Generator"),
            QStringLiteral("Reports Created"), QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
    else
        showUnwrittenFiles(&window_, failed, reason);
}

void ReportExport::redrawExportedPlots(const QList<int>& plotKinds)
{
    // A panel that is not open gives a null widget, the cast stays null and the redraw is skipped.
    if (plotKinds.contains(MixingPlotKind))
        if (auto* mixing =
                qobject_cast<MixingWidget*>(window_.subWindowWidget(SorelWindow::MixingWindow)))
            mixing->updateWidget();
    // One panel shows all three plots, so any of the kinds leads to a single redraw, even when all
    // three were exported.
    const bool tagLifePlots = plotKinds.contains(TagLifeDataPlotKind) ||
                              plotKinds.contains(TagLifeByDetPlotKind) ||
                              plotKinds.contains(TagLifeByRelPlotKind);
    if (tagLifePlots)
        if (auto* tagLife =
                qobject_cast<TagLifeWidget*>(window_.subWindowWidget(SorelWindow::TagLifeWindow)))
            tagLife->redrawPlots();
}

} // namespace sorel
