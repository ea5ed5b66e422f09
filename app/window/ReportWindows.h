#pragma once

#include "app/window/RunQueue.h"

#include <QList>
#include <QObject>
#include <QPointer>

class SorelReport;
class SorelWindow;

namespace sorel {

// The reports of the main window: opened in their sub-windows, generated on the window's
// report runner in the order asked, and refreshed after data changes. Saving and printing are
// PrintAndSave's, the report generator's export ReportExport's.
//
// Reports read the data manager's results on the runner's thread, so a run never starts while
// a load or data-manager run works or its end is not handled yet (that end may still rebuild
// results here); a refresh or run asked for meanwhile is kept in the run queue's report lane
// (RunQueue.h) and started when the workers are idle, after the run in progress. Every run
// gives its reports the data manager's current results first. GUI thread only.
class ReportWindows : public QObject {
    Q_OBJECT

public:
    explicit ReportWindows(SorelWindow& window);

    // The docks' reports (owned by the window), refreshed with the others.
    void setDockReports(SorelReport* status, SorelReport* tagLifeData);

    // Creates the report of the kind when needed and shows it in its sub-window, running it
    // first when it is new or out of date.
    void open(int reportKind);
    // Runs the report the window holds under the kind; nothing for a kind it does not hold.
    void run(int reportKind);
    // The runner finished: every report of the run shows its new text, its window raised and
    // made the active one, one report per turn of the event loop (laying out a text of many
    // tables takes tens of milliseconds). The run counts as going until the last is shown:
    // nothing starts a run or gives the reports new inputs before.
    void onRunFinished();
    // Runs the reports whose text widgets are visible and the docks' reports; marks the
    // others dirty. Then the output selections update their availability.
    void refresh();
    // Gives the data manager to the cached report of the kind; EveryReportKind to every cached
    // report.
    // While a run is pending or a report run works, the reports take it before their next run
    // instead.
    void attach(int reportKind);
    // Closes every report the window holds.
    void closeAll();
    // Takes every cached report out of the registry and deletes it (those the window holds
    // through closeReport), but for the docks' reports with keepDocks, which stay cached. Only
    // while the report runner is idle.
    void dropReports(bool keepDocks);
    // Whether a run is going or waiting.
    bool isBusy() const;

private:
    // Starts the jobs on the runner, or keeps them for when the workers are idle.
    void start(const QList<SorelReport*>& jobs);
    // The run queue's report starter: one run of everything asked for.
    void startAsked(const ReportRequests& asked);
    // The reports a refresh runs; the others are marked dirty.
    QList<SorelReport*> refreshed() const;
    // Shows the next finished report's text, and asks to be called again while others wait.
    void showFinished();
    bool isDockReport(const SorelReport* report) const;
    void attachNow(int reportKind);
    RunQueue& queue() const;

    SorelWindow& window_;
    QPointer<SorelReport> status_;
    QPointer<SorelReport> tagLifeData_;
    // The jobs of the run in progress, until their texts are shown.
    QList<QPointer<SorelReport>> running_;
};

} // namespace sorel
