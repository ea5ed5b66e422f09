#include "ReportWindowTest.h"

#include "app/window/ReportWindows.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/db/SqliteDb.h"
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"
#include "panels/mixing/MixingWidget.h"
#include "panels/plots/MixingPlot.h"
#include "reports/SorelReport.h"
#include "reports/output/OutputSelectionItem.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/BlockingJob.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <mutex>

using namespace sorel;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

using sorel_test::BlockingJob;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

using ReportWindowsTest = ReportWindowTest;

TEST_F(ReportWindowsTest, OpeningAReportRunsItOnceThenOnlyRaisesIt)
{
    QSignalSpy started(window->reportRunner(), &QThread::started);
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    QMdiSubWindow* sub = window->subWindow(1);
    ASSERT_NE(nullptr, sub);
    EXPECT_FALSE(sub->isVisible()); // until its run has ended
    EXPECT_EQ(SorelWindow::ReportRun, window->runType());
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(1, started.count());
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(SorelReport::reportTitle(CaptHistReportKind), sub->windowTitle());
    SorelReport* report = shownReport(CaptHistReportKind);
    ASSERT_NE(nullptr, report);
    EXPECT_FALSE(report->getDirty());
    EXPECT_FALSE(report->html().isEmpty());
    EXPECT_EQ(report, ReportRegistry::get(CaptHistReportKind, false));

    sub->close();
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub, window->subWindow(1));
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(1, started.count());
}

TEST_F(ReportWindowsTest, AHiddenReportIsMarkedDirtyByARefreshAndRunsWhenOpenedAgain)
{
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    SorelReport* hidden = shownReport(CaptHistReportKind);
    SorelReport* visible = shownReport(CjsReportKind);
    ASSERT_TRUE(hidden && visible);
    window->subWindow(1)->close();

    QSignalSpy started(window->reportRunner(), &QThread::started);
    window->onPrecisionChanged();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(1, started.count());
    EXPECT_TRUE(hidden->getDirty());
    EXPECT_FALSE(visible->getDirty());

    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(2, started.count());
    EXPECT_FALSE(hidden->getDirty());
    EXPECT_TRUE(window->subWindow(1)->isVisible());
}

TEST_F(ReportWindowsTest, ARefreshAskedWhileTheRunnerIsBusyRunsAfterIt)
{
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    SorelReport* report = shownReport(CjsReportKind);
    report->setDirty(true);

    BlockingJob job;
    QSignalSpy started(window->reportRunner(), &QThread::started);
    window->reportRunner()->setRunnable(&job);
    window->reportRunner()->start();
    window->onPrecisionChanged();
    EXPECT_TRUE(window->reportRunner()->isRunning());
    EXPECT_TRUE(window->reportWindows()->isBusy());
    job.gate.release();
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(2, started.count());
    EXPECT_FALSE(report->getDirty());
}

TEST_F(ReportWindowsTest, ReportsWaitForTheDataManagerBeforeTheyRun)
{
    QSignalSpy started(window->reportRunner(), &QThread::started);
    {
        // Holding the study database keeps the estimation going while reports are asked for.
        std::lock_guard<std::recursive_mutex> hold(db()->mutex());
        window->estimate();
        ASSERT_TRUE(window->dataMgr()->isRunning());
        window->onPrecisionChanged();
        window->navItem(SorelWindow::CaptHistReportNav)->trigger();
        EXPECT_FALSE(window->reportRunner()->isRunning());
        EXPECT_TRUE(window->reportWindows()->isBusy());
    }
    // The report asked for during the estimation does not take over the estimation's end.
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."))) << output().toStdString();
    EXPECT_EQ(SorelWindow::EstimationRun, window->runType());
    ASSERT_TRUE(waitForIdle());
    EXPECT_GE(started.count(), 1);
    ASSERT_NE(nullptr, shownReport(CaptHistReportKind));
    EXPECT_FALSE(shownReport(CaptHistReportKind)->getDirty());
    EXPECT_TRUE(window->subWindow(1)->isVisible());
}

TEST_F(ReportWindowsTest, SaveAsWritesTheReportFileOrSaysItCannot)
{
    QTemporaryDir folder;
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    activate(window->subWindow(4));
    SorelReport* report = shownReport(CjsReportKind);

    const QString path = folder.filePath(QStringLiteral("cjs.rtf"));
    prompter.files.enqueue(path);
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_EQ(QStringLiteral("Save Report"), prompter.asked.last().title);
    EXPECT_EQ((report->html() + QLatin1Char('\n')).toUtf8(), contents(path));
    EXPECT_EQ(QDir(folder.path()), QDir(settings()->stringValue(PrevOutFileKey)));

    const QString bad = folder.filePath(QStringLiteral("missing/cjs.rtf"));
    prompter.files.enqueue(bad);
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_EQ(QStringLiteral("Can't open \"") + bad + QStringLiteral("\" for writing."),
              prompter.messages().last());
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("missing"))),
              QDir(settings()->stringValue(PrevOutFileKey)));

    // A canceled choice writes nothing and asks nothing more.
    const int asked = prompter.asked.size();
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_EQ(asked + 1, prompter.asked.size());
}

TEST_F(ReportWindowsTest, SavePrefixTakesTheDatasetNameUpToItsFirstDot)
{
    QTemporaryDir folder;
    settings()->setValue(PrevOutFileKey, folder.path());
    EXPECT_EQ(folder.path() + QStringLiteral("/paired_per_tag_"),
              window->reportWindows()->savePrefix());
    exec("UPDATE datasets SET name = 'spring.2019.csv'");
    EXPECT_EQ(folder.path() + QStringLiteral("/spring_"), window->reportWindows()->savePrefix());
    exec("UPDATE datasets SET name = '../up'");
    EXPECT_EQ(folder.path() + QStringLiteral("/_"), window->reportWindows()->savePrefix());
}

TEST_F(ReportWindowsTest, PrintDialogsAreTitledForDocumentsAndPlots)
{
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    const QList<QPair<int, QString>> cases = {
        {4, QStringLiteral("Print Document")},
        {SorelWindow::MixingWindow, QStringLiteral("Print Plot")}};
    for (const auto& c : cases) {
        activate(window->subWindow(c.first));
        QString title;
        prompter.dialogs.enqueue([&title](QDialog* dialog) {
            title = dialog->windowTitle();
            EXPECT_NE(nullptr, qobject_cast<QPrintDialog*>(dialog));
            return int(QDialog::Rejected);
        });
        window->action(SorelWindow::PrintAction)->trigger();
        EXPECT_EQ(c.second, title);
    }

    // The preview paints the active sub-window; a canceled preview changes nothing.
    activate(window->subWindow(4));
    bool preview = false;
    prompter.dialogs.enqueue([&preview](QDialog* dialog) {
        preview = qobject_cast<QPrintPreviewDialog*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    window->action(SorelWindow::PrintPreviewAction)->trigger();
    EXPECT_TRUE(preview);
}

// Printing a report window prints its document on the printer's pages.
TEST_F(ReportWindowsTest, PrintingAReportWindowWritesItsPages)
{
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    QTemporaryDir folder;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = folder.filePath(QStringLiteral("cjs.pdf"));
    printer.setOutputFileName(file);
    window->printWindow(4, &printer);
    const QByteArray pdf = contents(file);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(ReportWindowsTest, ExportWritesTheChosenReportsOrNamesTheFilesItCouldNotWrite)
{
    QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("out/paired_per_tag"));
    window->onExportRequested(prefix);
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    EXPECT_EQ(QStringLiteral("Report Generator"), prompter.asked.last().title);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, false);
    ASSERT_NE(nullptr, selection);
    // The capture-history group: its report and the dataset reports.
    selection->setData(selection->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    const QList<int> reports = selection->selectedReports();
    ASSERT_FALSE(reports.isEmpty());
    window->onExportRequested(prefix);
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    for (int kind : reports) {
        SorelReport* report = ReportRegistry::get(kind, false);
        ASSERT_NE(nullptr, report);
        EXPECT_EQ((report->html() + QLatin1Char('\n')).toUtf8(),
                  contents(prefix + QLatin1Char('_') + report->shortName + ".rtf"));
    }

    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window->onExportRequested(folder.filePath(QStringLiteral("file/paired_per_tag")));
    const QString text = prompter.messages().last();
    EXPECT_TRUE(text.startsWith(QStringLiteral("These files could not be written:\n")))
        << text.toStdString();
    EXPECT_NE(QStringLiteral("Reports Created"), text);
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
}

// The export draws an image of every site on the plot the mixing panel shows; right after it
// the panel shows its own site again. An image that cannot be written is named in the box.
TEST_F(ReportWindowsTest, ExportLeavesTheMixingPanelOnItsSiteAndNamesUnwrittenImages)
{
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    auto* panel = qobject_cast<MixingWidget*>(window->subWindowWidget(SorelWindow::MixingWindow));
    ASSERT_NE(nullptr, panel);
    auto* plot = dynamic_cast<MixingPlot*>(PlotRegistry::get(MixingPlotKind, false));
    ASSERT_EQ(panel->plot(), plot);
    const QString title = plot->title().text();
    const int site = plot->siteId();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Mixing at "))) << title.toStdString();
    ASSERT_NE(-1, site);

    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, true);
    ASSERT_NE(nullptr, selection);
    for (int group = 0; group < selection->rowCount(); ++group) {
        const QModelIndex parent = selection->index(group, 0);
        for (int row = 0; row < selection->rowCount(parent); ++row) {
            const QModelIndex leaf = selection->index(row, 0, parent);
            auto* item = static_cast<OutputSelectionItem*>(selection->item(leaf));
            if (item->outputType() == PlotOutput && item->outputId() == MixingPlotKind)
                selection->setData(leaf, Qt::Checked, Qt::CheckStateRole);
        }
    }
    ASSERT_EQ(QList<int>{MixingPlotKind}, selection->selectedPlots());

    QTemporaryDir folder;
    const QString locked = folder.filePath(QStringLiteral("locked"));
    {
        const sorel_test::ReadOnlyFolder readOnly(locked);
        window->onExportRequested(locked + QStringLiteral("/paired_per_tag"));
    }
    const QString text = prompter.messages().last();
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
    EXPECT_TRUE(text.startsWith(QStringLiteral("These files could not be written:\n") + locked +
                                QStringLiteral("/paired_per_tag_Mixing_")))
        << text.toStdString();
    EXPECT_EQ(title, plot->title().text());
    EXPECT_EQ(site, plot->siteId());

    window->onExportRequested(folder.filePath(QStringLiteral("paired_per_tag")));
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    EXPECT_FALSE(QDir(folder.path()).entryList({QStringLiteral("*_Mixing_*.png")}).isEmpty());
    EXPECT_EQ(title, plot->title().text());
    EXPECT_EQ(site, plot->siteId());
}

TEST_F(ReportWindowsTest, ADesignChangeDropsTheReportsMadeForExportButKeepsTheDocks)
{
    window->createSelectedOutputs({ClosedFormReportKind}, {});
    ASSERT_NE(nullptr, ReportRegistry::get(ClosedFormReportKind, false));
    window->navItem(SorelWindow::CaptHistReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    QWidget* statusText = window->dockWidget(2)->widget();

    prompter.buttons.enqueue(QMessageBox::Ok);
    window->setStudyDesign(SingleReleaseStudy);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(nullptr, ReportRegistry::get(ClosedFormReportKind, false));
    EXPECT_EQ(nullptr, ReportRegistry::get(CaptHistReportKind, false));
    EXPECT_EQ(nullptr, window->report(CaptHistReportKind));
    EXPECT_EQ(statusText, window->dockWidget(2)->widget());
    EXPECT_NE(nullptr, ReportRegistry::get(DatasetReportKind, false));
}

TEST_F(ReportWindowsTest, SaveAsOfTheMixingPanelSavesItsPlotAndRemembersTheFolder)
{
    QTemporaryDir folder;
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    activate(window->subWindow(SorelWindow::MixingWindow));
    settings()->setValue(GraphOutputWidthKey, 320);
    settings()->setValue(GraphOutputHeightKey, 240);
    prompter.files.enqueue(folder.filePath(QStringLiteral("mixing.png")));
    window->action(SorelWindow::SaveAsAction)->trigger();
    ASSERT_FALSE(prompter.asked.isEmpty());
    EXPECT_EQ(QStringLiteral("save"), prompter.asked.last().kind);
    EXPECT_FALSE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(folder.path()), QDir(settings()->stringValue(PrevOutFileKey)));
}
