#pragma once

#include "framework/mainwindow/RegistryIds.h"

#include <QObject>
#include <QString>

class QPrinter;
class SorelWindow;

namespace sorel {

// The main window's print and save actions for its active sub-window: a report window's text,
// or the plot of the mixing or tag-life panel. Everything runs on the GUI thread; a report's
// text is taken only while the report runner is idle (the window asks for these actions through
// its run queue). Other sub-windows print and save nothing.
class PrintAndSave : public QObject {
    Q_OBJECT

public:
    explicit PrintAndSave(SorelWindow& window);

    // Save As: a report window's text as a Rich Text file, a plot panel's plot as an image,
    // under the save prefix; the chosen file's folder is remembered.
    void saveAs();
    // The print dialog, then the sub-window printed on the chosen printer.
    void print();
    // The print preview, painted by the window's printPreviewPaintRequested.
    void printPreview();
    // Prints a report window, the mixing panel or the tag-life panel.
    void printWindow(zor::SubWindowKey subWindowId, QPrinter* printer);
    // The plot panels (mixing, tag life), which are printed and saved as images.
    static bool isPlotPanel(zor::SubWindowKey id);
    // Output folder, separator, the current dataset's name up to its first "." and "_".
    QString savePrefix() const;

private:
    void saveReport(zor::SubWindowKey subWindowId, const QString& prefix);
    void savePlot(zor::SubWindowKey subWindowId, const QString& prefix);

    SorelWindow& window_;
};

} // namespace sorel
