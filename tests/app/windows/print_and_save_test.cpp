/*
 * Saves and prints the active sub-window through the main window's actions, then checks the files
 * on disk, the prompts shown and the remembered output folder. The prompter stands in for the
 * user: a test queues a file name or a dialog handler first and triggers the action next, since
 * the action takes its answer from that queue while it runs. What was asked stays readable in the
 * prompter afterwards. Report texts are made by a run on another thread, so tests that save or
 * print a report wait for idle before they use it.
 */
#include "ReportWindowTest.h"

#include "app/window/PrintAndSave.h"
#include "app/window/SorelWindow.h"
#include "framework/jobs/ThreadRunner.h"
#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/support/BlockingJob.h"
#include "tests/support/FailsafeOpener.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace sorel;

using PrintAndSaveTest = ReportWindowTest;

TEST_F(PrintAndSaveTest, SaveAsWritesTheReportFileOrSaysItCannot)
{
    QTemporaryDir folder;
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    // Save As works on the active sub-window, so the report has to be activated first, and only
    // after its run has ended and its text is there.
    activate(window->subWindow(windowKey(SorelWindow::CjsReportWindow)));
    SorelReport* report = shownReport(CjsReportKind);

    const QString path = folder.filePath(QStringLiteral("cjs.rtf"));
    prompter.files.enqueue(path);
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_EQ(QStringLiteral("Save Report"), prompter.asked.last().title);
    // The file is the report's HTML in UTF-8 plus one closing newline, even though its name ends
    // in .rtf.
    EXPECT_EQ((report->html() + QLatin1Char('\n')).toUtf8(), contents(path));
    // Comparing as QDir instead of as text keeps a trailing slash in the stored setting from
    // mattering.
    EXPECT_EQ(QDir(folder.path()), QDir(settings()->stringValue(PrevOutFileKey)));

    const QString bad = folder.filePath(QStringLiteral("missing/cjs.rtf"));
    prompter.files.enqueue(bad);
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_EQ(QStringLiteral("Can't open \"") + bad + QStringLiteral("\" for writing."),
              prompter.messages().last());
    EXPECT_FALSE(QFile::exists(bad));
    // For a report the folder of the chosen path is remembered even when the file could not be
    // opened: the setting now names "missing", which does not exist. A plot behaves differently,
    // its setting stays as it was after a failed save.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("missing"))),
              QDir(settings()->stringValue(PrevOutFileKey)));

    // A canceled choice writes nothing and asks nothing more.
    const int asked = prompter.asked.size();
    // No file name is queued here, which the prompter answers as a canceled choice. The count
    // grows by one for the file prompt itself; an error box after it would make it two.
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_EQ(asked + 1, prompter.asked.size());
}

// Save As asked for while a report run works returns at once and saves once the run has ended.
TEST_F(PrintAndSaveTest, SaveAsDuringAReportRunReturnsAtOnceAndSavesAfterIt)
{
    QTemporaryDir folder;
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    activate(window->subWindow(windowKey(SorelWindow::CjsReportWindow)));
    SorelReport* report = shownReport(CjsReportKind);

    sorel_test::BlockingJob job;
    window->reportRunner()->setRunnable(&job);
    window->reportRunner()->start();
    // If Save As waited for the run on this thread, the gate below would never be reached and the
    // test would hang. The failsafe can open it instead, and the check that the runner is still
    // running then fails with its message.
    sorel_test::FailsafeOpener failsafe([&job] { job.gate.open(); });
    const QString path = folder.filePath(QStringLiteral("cjs.rtf"));
    prompter.files.enqueue(path);
    const int asked = prompter.asked.size();
    window->action(SorelWindow::SaveAsAction)->trigger();
    EXPECT_TRUE(window->reportRunner()->isRunning()) << "the GUI thread waited for the run";
    // Even the file prompt is put off: the queued path stays unused until the run has ended.
    EXPECT_EQ(asked, prompter.asked.size());
    failsafe.stop();
    job.gate.open();
    // The wait keeps the event loop turning, which the postponed save needs in order to happen on
    // this thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path); }, 60000));
    EXPECT_EQ(QStringLiteral("Save Report"), prompter.asked.last().title);
    EXPECT_EQ((report->html() + QLatin1Char('\n')).toUtf8(), contents(path));
}

// The prefix is the remembered folder, a slash, the dataset name cut at its first dot, and an
// underscore. So "spring.2019.csv" gives "spring_".
TEST_F(PrintAndSaveTest, SavePrefixTakesTheDatasetNameUpToItsFirstDot)
{
    QTemporaryDir folder;
    settings()->setValue(PrevOutFileKey, folder.path());
    EXPECT_EQ(folder.path() + QStringLiteral("/paired_per_tag_"),
              window->printAndSave()->savePrefix());
    exec("UPDATE datasets SET name = 'spring.2019.csv'");
    EXPECT_EQ(folder.path() + QStringLiteral("/spring_"), window->printAndSave()->savePrefix());
    // The first dot is the first character, so nothing is left of the name and the prefix ends in
    // "/_". The "../" therefore never gets into the path and cannot lead out of the folder.
    exec("UPDATE datasets SET name = '../up'");
    EXPECT_EQ(folder.path() + QStringLiteral("/_"), window->printAndSave()->savePrefix());
}

TEST_F(PrintAndSaveTest, SaveAsOfTheMixingPanelSavesItsPlotAndRemembersTheFolder)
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
    // The folder was empty before, so one file found in it is enough to show that the plot was
    // written.
    EXPECT_FALSE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(folder.path()), QDir(settings()->stringValue(PrevOutFileKey)));
}

TEST_F(PrintAndSaveTest, PrintDialogsAreTitledForDocumentsAndPlots)
{
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    const QList<QPair<int, QString>> cases = {
        {4, QStringLiteral("Print Document")},
        {SorelWindow::MixingWindow, QStringLiteral("Print Plot")}};
    for (const auto& c : cases) {
        activate(window->subWindow(windowKey(c.first)));
        QString title;
        // The handler runs during the trigger below, while title is still in scope, and its return
        // value serves as the dialog's result. Rejected ends the action without printing.
        prompter.dialogs.enqueue([&title](QDialog* dialog) {
            title = dialog->windowTitle();
            EXPECT_NE(nullptr, qobject_cast<QPrintDialog*>(dialog));
            return int(QDialog::Rejected);
        });
        window->action(SorelWindow::PrintAction)->trigger();
        EXPECT_EQ(c.second, title);
    }

    // The preview paints the active sub-window; a canceled preview changes nothing.
    activate(window->subWindow(windowKey(SorelWindow::CjsReportWindow)));
    bool preview = false;
    prompter.dialogs.enqueue([&preview](QDialog* dialog) {
        preview = qobject_cast<QPrintPreviewDialog*>(dialog) != nullptr;
        return int(QDialog::Rejected);
    });
    window->action(SorelWindow::PrintPreviewAction)->trigger();
    EXPECT_TRUE(preview);
}

// Printing a report window prints its document on the printer's pages.
TEST_F(PrintAndSaveTest, PrintingAReportWindowWritesItsPages)
{
    window->navItem(SorelWindow::CjsReportNav)->trigger();
    ASSERT_TRUE(waitForIdle());
    QTemporaryDir folder;
    QPrinter printer;
    // PDF output into a file needs no printer on the machine. The printer is handed straight to
    // printWindow, so no print dialog comes into it.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = folder.filePath(QStringLiteral("cjs.pdf"));
    printer.setOutputFileName(file);
    window->printWindow(windowKey(SorelWindow::CjsReportWindow), &printer);
    const QByteArray pdf = contents(file);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The header alone would also pass for an almost empty file; the size is a rough lower bound
    // for pages with content.
    EXPECT_GT(pdf.size(), 1000);
}

// An image that cannot be written is named in a critical box; its folder is not remembered.
TEST_F(PrintAndSaveTest, SaveAsOfAPlotThatCannotBeWrittenSaysSoAndRemembersNothing)
{
    QTemporaryDir folder;
    // Setting the folder beforehand gives the last check something to compare with: had the failed
    // save been remembered, the setting would name the "missing" folder below this one.
    settings()->setValue(PrevOutFileKey, folder.path());
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    activate(window->subWindow(SorelWindow::MixingWindow));
    const QString bad = folder.filePath(QStringLiteral("missing/mixing.png"));
    prompter.files.enqueue(bad);
    window->action(SorelWindow::SaveAsAction)->trigger();
    ASSERT_FALSE(prompter.asked.isEmpty());
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
    EXPECT_EQ(QStringLiteral("Can't open \"") + bad + QStringLiteral("\" for writing."),
              prompter.messages().last());
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_EQ(QDir(folder.path()), QDir(settings()->stringValue(PrevOutFileKey)));
}
