#include "ReportWindowTest.h"

#include "app/window/ReportWindows.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"
#include "tests/support/HeldDataMgrRuns.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <initializer_list>
#include <memory>
#include <vector>

using namespace sorel;

using ReportStressTest = ReportWindowTest;

// "Compute" and report refreshes started back to back, then the window closed: every
// "Compute" starts while the reports of the last one are still being written, every report
// ends whole, with its text shown, and nothing is left running or dangling.
TEST_F(ReportStressTest, ComputeAndRefreshesBackToBackThenClose)
{
    const QList<sorel::NavId> navs = {SorelWindow::CaptHistReportNav, SorelWindow::CjsReportNav,
                                      SorelWindow::CjsCumReportNav,
                                      SorelWindow::ClosedFormReportNav};
    for (sorel::NavId nav : navs)
        window->navItem(nav)->trigger();
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());
        prompter.buttons.enqueue(QMessageBox::Ok);
        window->navItem(SorelWindow::ComputeNav)->trigger();
        window->onPrecisionChanged();
        for (sorel::NavId nav : navs)
            window->navItem(nav)->trigger();
        window->onPrecisionChanged();
        // On as soon as the estimation has ended, with the refresh of its reports under way.
        ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."), round + 1))
            << round << output().toStdString();
        window->onPrecisionChanged();
        window->navItem(SorelWindow::ModeledReportNav)->trigger();
    }
    ASSERT_TRUE(waitForIdle());
    {
        // Refused while an estimation runs: the run is held so that it does.
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        window->estimate();
        window->onPrecisionChanged();
        ASSERT_TRUE(window->dataMgr()->isRunning());
        window->close();
    }
    EXPECT_TRUE(prompter.messages().last().startsWith(QStringLiteral("Can't exit")));
    ASSERT_TRUE(waitForIdle());
    ASSERT_TRUE(window);
    // Every "Compute" ended as an estimation: no report run took over its end.
    EXPECT_EQ(5, output().count(QStringLiteral("Estimation complete."))) << output().toStdString();
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    for (int kind : {CaptHistReportKind, CjsReportKind, CjsCumReportKind, ClosedFormReportKind,
                     ModeledReportKind}) {
        SCOPED_TRACE(kind);
        SorelReport* report = shownReport(kind);
        ASSERT_NE(nullptr, report);
        EXPECT_FALSE(report->getDirty());
        EXPECT_TRUE(report->html().trimmed().endsWith(QStringLiteral("</html>")));
        EXPECT_TRUE(window->reportSubWindow(kind)->isVisible());
    }
    // Every thread of the window started from here on, to tell that all had ended with it.
    std::vector<std::unique_ptr<QSignalSpy>> starts;
    std::vector<std::unique_ptr<QSignalSpy>> ends;
    for (QThread* thread : std::initializer_list<QThread*>{window->reportRunner(),
                                                           window->dataMgr(), window->runner()}) {
        starts.push_back(std::make_unique<QSignalSpy>(thread, &QThread::started));
        ends.push_back(std::make_unique<QSignalSpy>(thread, &QThread::finished));
    }
    window->onPrecisionChanged();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(nullptr, ReportRegistry::get(CjsReportKind, IfMissing::GiveNull));
    EXPECT_EQ(nullptr, ReportRegistry::get(DatasetReportKind, IfMissing::GiveNull));
    // The refresh the close started ended with the window, as every other run, and nothing
    // writes to the study after it.
    EXPECT_GT(starts[0]->count(), 0);
    for (size_t i = 0; i < starts.size(); ++i)
        EXPECT_EQ(starts[i]->count(), ends[i]->count()) << i;
    const QVariant changes = scalar("SELECT total_changes()");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, scalar("SELECT total_changes()"));
}
