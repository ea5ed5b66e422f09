#pragma once

#include <QList>
#include <QString>

class SorelWindow;

namespace sorel {

// The report generator's export from the main window: the reports and plots chosen in the
// single-run output selection, written on the GUI thread after the data manager's run, then a
// box that says whether every file was written. The multi-run mode uses its parts.
class ReportExport {
public:
    explicit ReportExport(SorelWindow& window);

    // The chosen outputs of the selection under the prefix, then "Reports Created" or the box
    // naming the files that could not be written. Only while the data manager and the report
    // runner are idle (the window asks for it through its run queue).
    void exportSelection(const QString& prefix);
    // The panels showing plots of the kinds draw their own selection again.
    void redrawExportedPlots(const QList<int>& plotKinds);
    // Creates the kinds the registries do not hold yet (reports without a runner).
    static void createSelectedOutputs(const QList<int>& reportKinds, const QList<int>& plotKinds);

private:
    SorelWindow& window_;
};

} // namespace sorel
