/*
 * Saves or prints whatever the active sub-window shows, by one of two routes. The active window is
 * turned into an id, and the id decides: report windows go through their text, plot panels through
 * their own savePlot and print, and other ids fall through with no effect. Saving starts from a
 * shared file prefix and ends by remembering the folder for next time. Printing shows a dialog
 * first, while the preview leaves the painting to a slot of the window.
 */
#include "app/window/PrintAndSave.h"

#include "app/window/SorelWindow.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "framework/mainwindow/ZorSubWidget.h"
#include "framework/report/PagedDocument.h"
#include "framework/report/QtRTextWidget.h"
#include "reports/SorelReport.h"
#include "reports/export/CannotWriteBox.h"
#include "reports/export/OutputFileName.h"
#include "reports/export/SorelExporter.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextEdit>

namespace sorel {

// The window is also the QObject parent and deletes this object, so the reference stays valid for
// as long as the object is in use.
PrintAndSave::PrintAndSave(SorelWindow& window) : QObject(&window), window_(window)
{
}

bool PrintAndSave::isPlotPanel(zor::SubWindowKey id)
{
    return id == SorelWindow::MixingWindow || id == SorelWindow::TagLifeWindow;
}

QString PrintAndSave::savePrefix() const
{
    // With the folder "out", the separator "/" and a dataset named "run1.old.csv", the prefix is
    // "out/run1_".
    const QString folder = SorelSettings::instance()->directory(PrevOutFileKey, true);
    return outputPrefix(folder, datasetBaseName(window_.currentDataset()), QDir::separator()) +
           QLatin1Char('_');
}

void PrintAndSave::saveAs()
{
    QMdiSubWindow* active = window_.activeSubWindow();
    if (!active)
        return;
    const std::optional<zor::SubWindowKey> id = window_.subWindowId(active);
    const QString prefix = savePrefix();
    if (id && window_.isReportWindow(*id))
        saveReport(*id, prefix);
    else if (id && isPlotPanel(*id))
        savePlot(*id, prefix);
}

void PrintAndSave::saveReport(zor::SubWindowKey subWindowId, const QString& prefix)
{
    // Looks the map up backwards, from window to kind, with -1 when no kind has this window. The
    // cast below ends the save if no report comes back.
    const int kind = window_.reportWindowMap().key(subWindowId, -1);
    auto* report = qobject_cast<SorelReport*>(window_.report(kind));
    if (!report)
        return;
    // Taken before the dialog: a report run may start while it is open.
    const QString html = report->html();
    const QString file = zor::prompter().saveFileName(
        &window_, tr("Save Report"), prefix + report->shortName + QStringLiteral(".rtf"),
        QStringLiteral("Rich Text Format (*.rtf)"));
    // An empty name means the dialog was cancelled: nothing is written and the remembered folder
    // stays.
    if (file.isEmpty())
        return;
    if (!SorelExporter::writeReportFile(file, html))
        showCannotWrite(&window_, file);
    // Reached after a failed write too, so the next dialog opens in the folder the user last
    // chose.
    SorelSettings::instance()->setDirFromFile(PrevOutFileKey, file);
}

void PrintAndSave::savePlot(zor::SubWindowKey subWindowId, const QString& prefix)
{
    auto* panel = dynamic_cast<zor::ZorSubWidget*>(window_.subWindowWidget(subWindowId));
    if (!panel)
        return;
    SorelSettings* settings = SorelSettings::instance();
    const QString file = panel->savePlot(prefix + safeFileNamePart(panel->windowTitle()),
                                         settings->value(GraphOutputWidthKey).toInt(),
                                         settings->value(GraphOutputHeightKey).toInt());
    // The panel returns the file it used. An empty name leaves the remembered folder unchanged.
    if (!file.isEmpty())
        settings->setDirFromFile(PrevOutFileKey, file);
}

void PrintAndSave::print()
{
    QMdiSubWindow* active = window_.activeSubWindow();
    if (!active)
        return;
    // A sub-window never registered is offered as a plot and prints nothing.
    const std::optional<zor::SubWindowKey> id = window_.subWindowId(active);
    // Declared before the dialog, which keeps a pointer to it: locals are destroyed in reverse
    // order, so the printer outlives the dialog.
    QPrinter printer;
    QPrintDialog dialog(&printer, &window_);
    const bool report = id && window_.isReportWindow(*id);
    dialog.setWindowTitle(report ? tr("Print Document") : tr("Print Plot"));
    if (zor::prompter().exec(&dialog) == QDialog::Accepted && id)
        printWindow(*id, &printer);
}

void PrintAndSave::printPreview()
{
    if (!window_.activeSubWindow())
        return;
    QPrinter printer;
    QPrintPreviewDialog dialog(&printer, &window_);
    // The preview emits this whenever it needs its pages drawn, which can be several times while
    // it is open, so the slot must be repeatable.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &window_,
            &SorelWindow::printPreviewPaintRequested);
    zor::prompter().exec(&dialog);
}

void PrintAndSave::printWindow(zor::SubWindowKey subWindowId, QPrinter* printer)
{
    QWidget* content = window_.subWindowWidget(subWindowId);
    if (window_.isReportWindow(subWindowId)) {
        // Laid out at the printer's page width, wide tables scaled down to it.
        if (auto* text = qobject_cast<zor::QtRTextWidget*>(content))
            zor::printDocument(*text->textEdit()->document(), printer);
    } else if (isPlotPanel(subWindowId)) {
        // A null widget gives a null cast here and in the report branch, and nothing is printed.
        if (auto* panel = dynamic_cast<zor::ZorSubWidget*>(content))
            panel->print(printer);
    }
}

} // namespace sorel
