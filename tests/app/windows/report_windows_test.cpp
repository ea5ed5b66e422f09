/*
 * Follows report windows from opening through refreshes, closing and a change of study design.
 * Asking for a report that has no current text starts a run on the report runner's thread; its
 * window appears, and its dirty flag clears, once the run has ended. Requests that come while the
 * runner or the data manager is busy are kept and run later, and the report windows count as busy
 * meanwhile. The tests count runs with a spy on the runner's started signal, set up before the
 * first request of interest, and wait for idle before they read the result.
 */
#include "ReportWindowTest.h"

#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/BlockingJob.h"
#include "tests/support/HeldDataMgrRuns.h"

#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace sorel;
using sorel_test::BlockingJob;

using ReportWindowsTest = ReportWindowTest;

TEST_F(ReportWindowsTest, OpeningAReportRunsItOnceThenOnlyRaisesIt)
{
    QSignalSpy started(window->reportRunner(), &QThread::started);
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    QMdiSubWindow* sub = window->subWindow(windowKey(SorelWindow::CaptHistReportWindow));
    ASSERT_NE(nullptr, sub);
    EXPECT_FALSE(sub->isVisible()); // until its run has ended
    EXPECT_EQ(sorel::RunType::Report, window->runControl()->runType());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(1, started.count());
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(SorelReport::reportTitle(CaptHistReportKind), sub->windowTitle());
    SorelReport* report = shownReport(CaptHistReportKind);
    ASSERT_NE(nullptr, report);
    EXPECT_FALSE(report->getDirty());
    EXPECT_FALSE(report->html().isEmpty());
    // The window shows the very object the registry holds; there is no second copy of the report.
    EXPECT_EQ(report, ReportRegistry::get(CaptHistReportKind, IfMissing::GiveNull));

    // Closing only hides the sub-window: the pointer stays valid and the report keeps its text. As
    // that text is still current, opening it again shows it at once, without a wait.
    sub->close();
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub, window->subWindow(windowKey(SorelWindow::CaptHistReportWindow)));
    // Waiting before the count lets a run that was started wrongly show up in it.
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(1, started.count());
}

// Opening a report that is already open brings its window to the front as the active one, the
// one "Save as" and "Print" work on; so does opening a panel again.
TEST_F(ReportWindowsTest, OpeningAnOpenReportMakesItTheActiveWindow)
{
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    QMdiSubWindow* capture = window->subWindow(windowKey(SorelWindow::CaptHistReportWindow));
    QMdiSubWindow* cjs = window->subWindow(windowKey(SorelWindow::CjsReportWindow));
    ASSERT_TRUE(capture && cjs);
    // With the other report active first, the next request has to change the active window to
    // pass.
    activate(cjs);
    ASSERT_EQ(cjs, window->activeSubWindow());

    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    EXPECT_EQ(capture, window->activeSubWindow());
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    EXPECT_EQ(cjs, window->activeSubWindow());

    window->navItem(SorelWindow::SelectSitesNav)->trigger();
    QMdiSubWindow* sites = window->subWindow(SorelWindow::SitesWindow);
    ASSERT_NE(nullptr, sites);
    activate(cjs);
    window->navItem(SorelWindow::SelectSitesNav)->trigger();
    EXPECT_EQ(sites, window->activeSubWindow());
    // Save As follows the active window, and the sites panel offers nothing to save.
    EXPECT_FALSE(isEnabled(SorelWindow::SaveAsAction));
}

TEST_F(ReportWindowsTest, AHiddenReportIsMarkedDirtyByARefreshAndRunsWhenOpenedAgain)
{
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    SorelReport* hidden = shownReport(CaptHistReportKind);
    SorelReport* visible = shownReport(CjsReportKind);
    ASSERT_TRUE(hidden && visible);
    // The report lives on behind its closed window, so the pointer taken above can still be asked
    // for its dirty flag.
    window->subWindow(windowKey(SorelWindow::CaptHistReportWindow))->close();

    QSignalSpy started(window->reportRunner(), &QThread::started);
    // The new precision makes both reports out of date, but the single run that follows renews
    // only the visible one. The hidden one is just marked, which saves the work until someone
    // opens it.
    window->onPrecisionChanged();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(1, started.count());
    EXPECT_TRUE(hidden->getDirty());
    EXPECT_FALSE(visible->getDirty());

    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    // The first start was the refresh, the second comes from opening the dirty report again.
    EXPECT_EQ(2, started.count());
    EXPECT_FALSE(hidden->getDirty());
    EXPECT_TRUE(window->subWindow(windowKey(SorelWindow::CaptHistReportWindow))->isVisible());
}

TEST_F(ReportWindowsTest, ARefreshAskedWhileTheRunnerIsBusyRunsAfterIt)
{
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    SorelReport* report = shownReport(CjsReportKind);
    // Marked by hand so that the flag can be seen to clear: at the end it shows that the postponed
    // refresh really ran.
    report->setDirty(true);

    BlockingJob job;
    QSignalSpy started(window->reportRunner(), &QThread::started);
    window->reportRunner()->setRunnable(&job);
    window->reportRunner()->start();
    // The runner is held by the blocking job, so this request can only be noted. It must neither
    // be lost nor wait here on the GUI thread, which has yet to open the gate.
    window->onPrecisionChanged();
    EXPECT_TRUE(window->reportRunner()->isRunning());
    EXPECT_TRUE(window->reportWindows()->isBusy());
    job.gate.open();
    ASSERT_TRUE(waitForIdle());
    // One start for the blocking job, one for the refresh that waited for it.
    EXPECT_EQ(2, started.count());
    EXPECT_FALSE(report->getDirty());
}

TEST_F(ReportWindowsTest, ReportsWaitForTheDataManagerBeforeTheyRun)
{
    QSignalSpy started(window->reportRunner(), &QThread::started);
    {
        // The held estimation goes on while reports are asked for.
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        window->estimate();
        ASSERT_TRUE(window->dataMgr()->isRunning());
        window->onPrecisionChanged();
        window->navItem(SorelWindow::CaptHistReportNav)->trigger();
        // Reports wait while the data manager works. The runner has not started, yet the report
        // windows already count as busy because requests are pending.
        EXPECT_FALSE(window->reportRunner()->isRunning());
        EXPECT_TRUE(window->reportWindows()->isBusy());
    }
    // The report asked for during the estimation does not take over the estimation's end.
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."))) << output().toStdString();
    // Had the waiting report set the run type when it was asked for, the end of the estimation
    // would have been handled as the end of a report run.
    EXPECT_EQ(sorel::RunType::Estimation, window->runControl()->runType());
    ASSERT_TRUE(waitForIdle());
    // The refresh and the opened report may share a run or take one each, so only a lower bound is
    // checked.
    EXPECT_GE(started.count(), 1);
    ASSERT_NE(nullptr, shownReport(CaptHistReportKind));
    EXPECT_FALSE(shownReport(CaptHistReportKind)->getDirty());
    EXPECT_TRUE(window->subWindow(windowKey(SorelWindow::CaptHistReportWindow))->isVisible());
}

TEST_F(ReportWindowsTest, ADesignChangeDropsTheReportsMadeForExportButKeepsTheDocks)
{
    // Makes the report as an export does, so it is in the registry although nobody opened it. The
    // design change has to drop this kind too, not just the reports with windows.
    window->createSelectedOutputs({ClosedFormReportKind}, {});
    ASSERT_NE(nullptr, ReportRegistry::get(ClosedFormReportKind, IfMissing::GiveNull));
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    // Kept to compare identity later: the dock must hold the same widget after the change, not a
    // new one.
    QWidget* statusText = window->dockWidget(SorelWindow::StatusReportDock)->widget();

    // The answer to the question the design change asks; it has to be queued before the call.
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->setStudyDesign(SingleReleaseStudy);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(nullptr, ReportRegistry::get(ClosedFormReportKind, IfMissing::GiveNull));
    EXPECT_EQ(nullptr, ReportRegistry::get(CaptHistReportKind, IfMissing::GiveNull));
    EXPECT_EQ(nullptr, window->report(CaptHistReportKind));
    EXPECT_EQ(statusText, window->dockWidget(SorelWindow::StatusReportDock)->widget());
    EXPECT_NE(nullptr, ReportRegistry::get(DatasetReportKind, IfMissing::GiveNull));
}

// A run of several reports shows their new texts one per turn of the event loop, so that the
// window answers between them; the run counts as going until the last is shown.
TEST_F(ReportWindowsTest, TheReportsOfARunShowTheirTextsOnePerTurnOfTheEventLoop)
{
    QList<SorelReport*> docks;
    for (int kind : {DatasetReportKind, TagLifeDataReportKind})
        if (SorelReport* dock = ReportRegistry::get(kind, IfMissing::GiveNull))
            docks << dock;
    ASSERT_EQ(2, docks.size());
    for (SorelReport* dock : docks)
        dock->setDirty(true);
    // Stays -1 if the handler below never runs, which tells that case apart from a run's end with
    // no text shown yet.
    int shownAtTheRunsEnd = -1;
    bool busyAtTheRunsEnd = false;
    // Queued after the window's own handler of the run's end.
    QObject::connect(window->reportRunner(), &QThread::finished, window.data(), [&] {
        // Counts the docks whose flag has cleared, that is, whose new text is already shown.
        shownAtTheRunsEnd = 0;
        for (SorelReport* dock : docks)
            shownAtTheRunsEnd += dock->getDirty() ? 0 : 1;
        busyAtTheRunsEnd = window->reportWindows()->isBusy();
    });
    window->reportWindows()->refresh();
    ASSERT_TRUE(waitForIdle());
    // Of the two dirty docks one is shown by now and the other still waits for its turn: 1 + 0 =
    // 1. Showing both at once would give 2.
    EXPECT_EQ(1, shownAtTheRunsEnd);
    EXPECT_TRUE(busyAtTheRunsEnd);
    for (SorelReport* dock : docks)
        EXPECT_FALSE(dock->getDirty());
}

// A report refreshed by a run is raised over the panel the user works in, and becomes the active
// window: one click on the panel then brings it to the front again.
TEST_F(ReportWindowsTest, ARefreshedReportRaisedOverAPanelLeavesThePanelOneClickAway)
{
    // Two different ways to a run that refreshes reports; both must leave the windows in the same
    // order. Each function returns only after its run has ended, or false if it did not.
    const struct {
        const char* name;
        std::function<bool()> run;
    } paths[] = {
        {"Compute", [this] { return compute(); }},
        {"active sites applied",
         [this] {
             // Earlier runs have left their own "Done." in the output, so the wait is for one more
             // than there are now: with 2 present it waits for the third.
             const int done = output().count(QStringLiteral("Done."));
             window->onActiveSitesChanged();
             return waitForOutput(QStringLiteral("Done."), done + 1) && waitForIdle();
         }},
    };
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    QMdiSubWindow* report = window->subWindow(windowKey(SorelWindow::CjsReportWindow));
    window->navItem(SorelWindow::SelectSitesNav)->trigger();
    QMdiSubWindow* panel = window->subWindow(SorelWindow::SitesWindow);
    ASSERT_TRUE(report && panel);
    // In stacking order the list runs from the bottom window to the top one, so the last entry is
    // the one in front.
    const auto front = [this] {
        return window->mdiArea()->subWindowList(QMdiArea::StackingOrder).last();
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        // Each path starts with the panel in front, so that the report being there afterwards is
        // the work of the run.
        activate(panel);
        ASSERT_EQ(panel, front());

        ASSERT_TRUE(path.run()) << output().toStdString();
        EXPECT_EQ(report, front());
        EXPECT_EQ(report, window->activeSubWindow());

        // A click gives focus, and with it activation, only in the active window (offscreen the
        // last progress dialog may still be it).
        QApplication::setActiveWindow(window.data());
        // The click goes to the sub-window itself, halfway across and five pixels below its top
        // edge: (200, 5) for a panel 400 pixels wide. It is the only one, so the panel has to come
        // to the front on the first click.
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(panel->width() / 2, 5));
        EXPECT_EQ(panel, front());
        EXPECT_EQ(panel, window->activeSubWindow());
    }
}
