/*
 * Tests that the save and print actions still match the active sub-window after work that
 * refreshes the window's navigation. One test takes a report window through a table of triggers,
 * activating it again before each and checking the actions after; the other runs a single
 * computation with a non-printing panel active. Triggers are waited for by counting output lines
 * before and after, since the output accumulates.
 */
#include "ReportWindowTest.h"

#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "tests/support/HeldDataMgrRuns.h"

#include <QInputDialog>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace sorel;

namespace {

using PrintActionsTest = ReportWindowTest;

// Counts whole lines equal to the given text, so "Done." matches in "Done.\nDone. Saved" once, not
// twice.
int lines(const QString& output, const QString& line)
{
    return output.split(QLatin1Char('\n')).count(line);
}

// What re-evaluates the navigation rules, run whole: true once it has ended.
struct NavPath {
    const char* name;
    std::function<bool()> run;
};

} // namespace

// Every path that re-evaluates the navigation rules leaves "Save as", "Print preview" and
// "Print" as the active sub-window wants them: enabled for the report window that stays active.
TEST_F(PrintActionsTest, TheActiveReportKeepsItsPrintActionsAfterEveryNavigationUpdate)
{
    // The count is taken before the change is made, so that only a new "Done." line ends the wait.
    const auto updateRun = [this](const std::function<void()>& change) {
        const int done = lines(output(), QStringLiteral("Done."));
        change();
        return waitForOutput(QStringLiteral("Done."), done + 1);
    };
    const NavPath paths[] = {
        {"Compute", [this] { return compute(); }},
        {"full variance with Cancel pressed",
         [this] {
             // The run ends as canceled or, having nothing to resample, as failed: the same end.
             const auto ends = [this] {
                 const QStringList all = output().split(QLatin1Char('\n'));
                 return all
                     .filter(QRegularExpression(QStringLiteral("^Bootstrapping (canceled|failed)")))
                     .size();
             };
             const int before = ends();
             // The gate must exist before the run starts: it holds the run so that the cancel
             // arrives while the run is still pending, and open() then lets it go on to its end.
             sorel_test::HeldDataMgrRuns gate(window->dataMgr(), DataMgr::VarianceBootstrap);
             // Queued ahead of the call that asks for the number; the handler enters 100 and
             // accepts.
             prompter.dialogs.enqueue([](QDialog* dialog) {
                 qobject_cast<QInputDialog*>(dialog)->setIntValue(100);
                 return int(QDialog::Accepted);
             });
             window->estimateFullVariance();
             if (!gate.waitUntilReached())
                 return false;
             emit window->progressDialog()->canceled();
             gate.open();
             // Either ending raises the count, so a rise above the earlier value shows that this
             // run has ended, and idle() must hold as well.
             return QTest::qWaitFor([&] { return idle() && ends() > before; }, 60000);
         }},
        {"active sites changed",
         [&] { return updateRun([this] { window->onActiveSitesChanged(); }); }},
        {"tag-life curve changed",
         [&] { return updateRun([this] { window->onTagLifeCurveChanged(); }); }},
        {"corrections switched",
         [&] { return updateRun([this] { window->onTagLifeDisabledChanged(); }); }},
    };

    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    QMdiSubWindow* report = window->subWindow(SorelWindow::CjsReportWindow);
    ASSERT_NE(nullptr, report);
    for (const NavPath& path : paths) {
        SCOPED_TRACE(path.name);
        // Each path starts from the same state, with the report active and its actions enabled, so
        // a failure belongs to the path named in the trace.
        activate(report);
        ASSERT_TRUE(isEnabled(SorelWindow::SaveAsAction));
        ASSERT_TRUE(path.run()) << output().toStdString();
        // If the path had moved activation elsewhere, the action checks below would be about
        // another window.
        ASSERT_EQ(report, window->activeSubWindow());
        for (int action :
             {SorelWindow::SaveAsAction, SorelWindow::PrintPreviewAction, SorelWindow::PrintAction})
            EXPECT_TRUE(isEnabled(action)) << action;
    }
}

// With a panel that prints nothing active, a run leaves the actions disabled.
TEST_F(PrintActionsTest, APanelWithoutPrintingKeepsThemDisabledAfterARun)
{
    window->navItem(SorelWindow::SelectSitesNav)->trigger();
    QMdiSubWindow* sites = window->subWindow(SorelWindow::SitesWindow);
    ASSERT_NE(nullptr, sites);
    activate(sites);
    ASSERT_TRUE(compute());
    ASSERT_EQ(sites, window->activeSubWindow());
    for (int action :
         {SorelWindow::SaveAsAction, SorelWindow::PrintPreviewAction, SorelWindow::PrintAction})
        EXPECT_FALSE(isEnabled(action)) << action;
}
