/*
 * Drives a whole main window over a study database and checks what a user would notice: output
 * lines, message boxes, navigation items, stored settings and table rows. A typical test prepares
 * settings or rows, creates the window, loads files, starts a request and waits for the output
 * line that ends it. Answers to dialogs are queued on the prompter before the request that asks
 * for them, and an empty queue counts as a cancel. The output only grows within a test, so counts
 * of repeated lines such as "Done." are taken before the step that should add one.
 */
#include "WindowTest.h"

#include "app/dialogs/StudyDesignDialog.h"
#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "studydb/settings/TagLifeCurveType.h"
#include "tests/support/BlockingJob.h"
#include "tests/support/HeldDataMgrRuns.h"

#include <QAction>
#include <QFile>
#include <QInputDialog>
#include <QMdiArea>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace sorel;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

using sorel_test::BlockingJob;

} // namespace

class SorelWindowTest : public WindowTest {
protected:
    // Lists the enabled items in ascending id order. Lists are compared position by position, so
    // an expected list has to be written in that order too.
    QList<int> enabledNavItems() const
    {
        QList<int> ids;
        // Not every number up to 44 has an item; navItem() gives null for the gaps and they are
        // skipped.
        for (int id = 0; id <= 44; ++id)
            if (zor::NavPanelItem* item = window->navItem(static_cast<sorel::NavId>(id)))
                if (item->isEnabled())
                    ids << id;
        return ids;
    }
    // The colour at the top of the window's background gradient.
    QColor backgroundTop() const
    {
        // The brush has no gradient when the background is a plain one. The invalid colour
        // returned then equals none of the expected colours, so the check fails instead of
        // crashing.
        const QGradient* gradient = window->mdiArea()->background().gradient();
        return gradient && !gradient->stops().isEmpty() ? gradient->stops().first().second
                                                        : QColor();
    }
};

TEST_F(SorelWindowTest, StartsWithTheDesignTitleMessagesAndTheNoDataNavigation)
{
    createWindow(PairedReleaseStudy);
    EXPECT_EQ(QStringLiteral("Sorel: Paired Release"), window->windowTitle());
    EXPECT_EQ(QColor(204, 230, 255), backgroundTop());
    // value() gives an empty string for a line that is not there, so an output that is too short
    // fails the comparisons without reading past the end.
    const QStringList lines = output().split(QLatin1Char('\n'));
    EXPECT_EQ(QStringLiteral("Welcome to Sorel"), lines.value(0));
    EXPECT_EQ(QStringLiteral("Initializing..."), lines.value(1));
    // The first run announces itself as "Initializing..." but ends with the same "Done." as later
    // updates, which is what lets a test wait for a start.
    EXPECT_FALSE(lines.contains(QStringLiteral("Updating...")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Done.")));
    // The items a study without data offers, in the order of their ids: headings, the two loads
    // that can come first, and the items that stay enabled in any state.
    EXPECT_EQ(QList<int>({SorelWindow::AnalysisNav, SorelWindow::ModeledReportsNav,
                          SorelWindow::AttributeGroupingNav, SorelWindow::CaptHistReportsNav,
                          SorelWindow::CaptureHistoryDataNav, SorelWindow::ModeledEstimatesNav,
                          SorelWindow::ClosedFormEstimatesNav, SorelWindow::LoadCaptureHistoryNav,
                          SorelWindow::LoadTagLifeNav, SorelWindow::ModelingProcessNav,
                          SorelWindow::AssignTagLifeCurvesNav, SorelWindow::TagLifeDataNav}),
              enabledNavItems());
    // The loop runs over plain integers so that a failure can print the number of the menu
    // concerned.
    for (int menu : {SorelWindow::EditMenu, SorelWindow::SetupMenu, SorelWindow::AnalysisMenu,
                     SorelWindow::OutputMenu})
        EXPECT_TRUE(window->menu(static_cast<SorelWindow::MenuId>(menu))->isEnabled()) << menu;
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(SorelWindowTest, LoadsACaptureHistoryFileThenATagLifeFile)
{
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    // The setting, the window and the data manager each hold the current dataset; all three must
    // agree after a load. The value -1 stands for no dataset.
    const int dataset = settings()->value(CurrentDatsetKey).toInt();
    EXPECT_NE(-1, dataset);
    EXPECT_EQ(dataset, window->currentDataset());
    EXPECT_EQ(dataset, window->dataMgr()->datasetId());
    // The dataset is named after the file without its folder and extension:
    // ".../paired_per_tag.csv" becomes "paired_per_tag".
    EXPECT_EQ(QStringLiteral("paired_per_tag"),
              scalar("SELECT name FROM datasets WHERE id = " + std::to_string(dataset)).toString());
    EXPECT_TRUE(output().contains(QStringLiteral("Updating...")));
    EXPECT_EQ(dataFile("estimation/paired_per_tag.csv"), settings()->stringValue(PrevFileKey));
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
    // One load enables items selectively: mixing can be viewed as soon as there is a dataset,
    // while the cumulative report stays off.
    EXPECT_TRUE(window->navItem(SorelWindow::ViewMixingNav)->isEnabled());
    EXPECT_FALSE(window->navItem(SorelWindow::CjsCumReportNav)->isEnabled());

    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("loaders/tl_values.csv")));
    EXPECT_EQ(1, rowCount("tag_life_datasets"));
    EXPECT_EQ(QStringLiteral("tl_values"), scalar("SELECT name FROM tag_life_datasets").toString());
    EXPECT_EQ(dataFile("loaders/tl_values.csv"), settings()->stringValue(PrevTagLifeFileKey));
    // Every lot and bin of the dataset points to the new tag-life dataset.
    EXPECT_EQ(0, scalar("SELECT COUNT(*) FROM bins WHERE tag_life_dataset_id IS NULL").toInt());
    zor::NavPanelItem* tagLife = window->navItem(SorelWindow::LoadTagLifeNav);
    // An assertion rather than an expectation, because the next lines use the first child, which
    // would be null if the dataset had not been listed.
    ASSERT_EQ(1, tagLife->childCount());
    EXPECT_EQ(QStringLiteral("tl_values"), tagLife->child(0)->itemText());
    // The child only shows the name of the loaded dataset; it is not something to click.
    EXPECT_FALSE(tagLife->child(0)->isEnabled());
    // Only the two file choices were asked.
    ASSERT_EQ(2, prompter.asked.size());
    // File choices are recorded in the same list as the message boxes, but messages() leaves them
    // out, which is why the list has two entries while messages() is empty.
    EXPECT_EQ(QStringLiteral("Load Data File"), prompter.asked[0].title);
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(SorelWindowTest, BadFileEndsWithItsErrorAndLeavesTheStudyAsBefore)
{
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    // Taken after a good load, so that the failed one can be shown to change neither the selection
    // nor the rows.
    const int dataset = settings()->value(CurrentDatsetKey).toInt();
    const int detections = rowCount("dets");
    const int done = output().count(QStringLiteral("Done."));

    // The third argument is the output line to wait for. A failed load ends with "Load canceled."
    // and never writes the "Done." that a good one does.
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile("loaders/ch_short_row.csv"),
                     QStringLiteral("Load canceled.")));
    EXPECT_EQ(dataset, settings()->value(CurrentDatsetKey).toInt());
    EXPECT_EQ(1, rowCount("datasets"));
    // Rows of the bad file read before its short row must not stay behind, so the detections are
    // counted as well as the datasets.
    EXPECT_EQ(detections, rowCount("dets"));
    EXPECT_EQ(done, output().count(QStringLiteral("Done.")));
    ASSERT_EQ(1, prompter.messages().size());
    // The earlier entries are the file choices of both loads; the error box is the last thing
    // shown.
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
    EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked.last().title);
    // The same error text goes to the box and to the output, so it can still be read after the box
    // is closed.
    EXPECT_TRUE(output().contains(prompter.messages().first()));
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled());
}

TEST_F(SorelWindowTest, MissingFileAndCanceledChoiceStartNothing)
{
    createWindow(TripleReleaseStudy);
    // The enabled items are compared before and after each attempt: a window left busy would have
    // most of them switched off.
    const QList<int> before = enabledNavItems();
    // The file queue is empty: the dialog is canceled.
    window->loadDataFile(static_cast<int>(sorel::RunType::CaptureHistoryLoad));
    EXPECT_EQ(before, enabledNavItems());
    // The file is refused in the request itself, before a run starts, so the message can be
    // checked at once without waiting.
    prompter.files.enqueue(QStringLiteral("/no/such/file.csv"));
    window->loadDataFile(static_cast<int>(sorel::RunType::CaptureHistoryLoad));
    ASSERT_EQ(1, prompter.messages().size());
    EXPECT_EQ(QStringLiteral("Capture History input file"), prompter.asked.last().title);
    EXPECT_EQ(QStringLiteral("Unable to open \"/no/such/file.csv\" for reading"),
              prompter.messages().first());
    EXPECT_FALSE(window->runControl()->isWorking());
    EXPECT_EQ(before, enabledNavItems());
    // A path is not remembered when its file could not be opened, so the next file dialog does not
    // start from it.
    EXPECT_TRUE(settings()->stringValue(PrevFileKey).isEmpty());
}

TEST_F(SorelWindowTest, ComputeCompletesAndAFailedBootstrapNeverClaimsCompletion)
{
    // With corrections off, "Compute" needs no tag-life data: the capture history alone is enough
    // to enable it below.
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    createWindow(PairedReleaseStudy);
    EXPECT_TRUE(output().contains(QStringLiteral("Tag Life Corrections are currently disabled.")));
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    ASSERT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());
    EXPECT_FALSE(window->navItem(SorelWindow::ModeledReportNav)->isEnabled());

    // Queued before the trigger for the box that announces the end of the estimation.
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->navItem(SorelWindow::ComputeNav)->trigger();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete.")));
    EXPECT_TRUE(output().contains(QStringLiteral("Estimating parameters...")));
    EXPECT_EQ(QStringLiteral("Estimation complete."), prompter.messages().last())
        << output().toStdString();
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
    // This report was off after the load; the stored estimate flag and the modeled estimates are
    // what turn it on.
    EXPECT_TRUE(window->navItem(SorelWindow::ModeledReportNav)->isEnabled());

    // With corrections disabled there is no tag-life correction to resample: the bootstrap
    // ends without its result, so it reports a failure and sets no flag.
    prompter.dialogs.enqueue([](QDialog* dialog) {
        // The handler checks the limits before answering. The 200 it sets lies between 100 and
        // 1000000 and on a step of 100, so the dialog keeps it unchanged.
        auto* input = qobject_cast<QInputDialog*>(dialog);
        EXPECT_EQ(QStringLiteral("Enter the number of bootstrap iterations"), input->labelText());
        EXPECT_EQ(100, input->intMinimum());
        EXPECT_EQ(1000000, input->intMaximum());
        EXPECT_EQ(100, input->intStep());
        input->setIntValue(200);
        return int(QDialog::Accepted);
    });
    window->estimateFullVariance();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return output().contains("Bootstrapping failed"); }, 60000));
    // The failure line can be written before the run is fully over, so the window's state is
    // checked only after this second wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->runControl()->isWorking(); }, 60000));
    // The count is stored when the dialog is accepted, not when the run succeeds, so it stays
    // although the bootstrap failed.
    EXPECT_EQ(200, settings()->value(FullVarianceBootstrapIterationsKey).toInt());
    EXPECT_FALSE(output().contains(QStringLiteral("Bootstrapping complete.")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Bootstrapping complete.")));
    EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
}

TEST_F(SorelWindowTest, ComputeWithIncompleteRolesSaysSo)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    createWindow(PairedReleaseStudy);
    // No file has been loaded, so no roles are defined. The request is turned down before any run
    // starts, and nothing needs to be waited for.
    window->estimate();
    EXPECT_EQ(QStringList{QStringLiteral("Roles are not completely defined.")},
              prompter.messages());
    EXPECT_TRUE(output().contains(QStringLiteral("Roles are not completely defined.")));
    EXPECT_FALSE(window->runControl()->isWorking());
    EXPECT_FALSE(window->progressDialog()->isVisible());
}

TEST_F(SorelWindowTest, ClosingIsRefusedWhileARunIsActive)
{
    createWindow(PairedReleaseStudy);
    // Set to false first, so that a refused close, which must leave it alone, can be told from an
    // accepted one, which writes true.
    settings()->setValue(CleanExitKey, false);
    // The job runs until its gate is opened, which keeps the runner active for as long as the test
    // needs. It has to outlive the run, so the test waits for the runner before leaving.
    BlockingJob job;
    window->runner()->setRunnable(&job);
    window->runner()->start();
    EXPECT_FALSE(window->close());
    EXPECT_EQ(
        QStringList{QStringLiteral(
            "Can't exit while processes are active. Please wait until updates are complete.")},
        prompter.messages());
    EXPECT_FALSE(settings()->value(CleanExitKey).toBool());
    job.gate.open();
    ASSERT_TRUE(window->runner()->wait(60000));
    // The runner's thread has ended, but the window learns of it through events. They are
    // delivered here so that the next close is not refused.
    QCoreApplication::processEvents();

    EXPECT_TRUE(window->close());
    EXPECT_TRUE(settings()->value(CleanExitKey).toBool());
    EXPECT_FALSE(settings()->value(GeomMainWindowKey).toByteArray().isEmpty());
    // Closing only schedules the deletion of the window. Deferred deletes are not carried out by a
    // plain processEvents() outside an event loop, so they are sent explicitly before the pointer
    // is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// An update waiting for a report run refuses closing as a run does; a waiting report refresh
// alone does not.
TEST_F(SorelWindowTest, ClosingIsRefusedWhileAStartWaitsButNotForAWaitingRefresh)
{
    createWindow(PairedReleaseStudy);
    // Counted before the update is requested, so that the wait below cannot be satisfied by the
    // "Done." of the start.
    const int done = output().split(QLatin1Char('\n')).count(QStringLiteral("Done."));
    {
        BlockingJob job;
        window->reportRunner()->setRunnable(&job);
        window->reportRunner()->start();
        // A report is still running, so the update has to wait: the data manager is idle, yet the
        // run control already counts the waiting update as work.
        window->updateData(DataMgr::DatasetAndEstimationDependencies, false);
        EXPECT_FALSE(window->dataMgr()->isRunning());
        EXPECT_TRUE(window->runControl()->isWorking());
        EXPECT_FALSE(window->close());
        EXPECT_EQ(1, prompter.messages().count(QStringLiteral(
                         "Can't exit while processes are active. Please wait until updates are "
                         "complete.")));
        // Opening the gate ends the report, which lets the waiting update start; its "Done." shows
        // that it was kept and not dropped.
        job.gate.open();
        ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    }
    {
        BlockingJob job;
        window->reportRunner()->setRunnable(&job);
        window->reportRunner()->start();
        // A change of precision only asks for the reports to be refreshed. That waits behind the
        // running report as well, but it does not count as work, so it is no ground for refusing a
        // close.
        window->onPrecisionChanged();
        EXPECT_FALSE(window->runControl()->isWorking());
        job.gate.open();
        // The job lives in this block, so the runner must be finished with it before the block
        // ends.
        ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
    }
}

TEST_F(SorelWindowTest, ClearDataKeepsTheKeepListAndWritesTheAnalysisDefaults)
{
    createWindow(TripleReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/triple_per_tag.csv")));
    // Each value differs from its default, so the result tells kept from reset: the precision of 7
    // stays, while the width goes from 900 to 600, the ending criterion from 0.5 to 0.0001 and the
    // virtual release from false to true.
    settings()->setValue(PrecisionEstKey, 7);
    settings()->setValue(GraphOutputWidthKey, 900);
    settings()->setValue(UsingVirtualReleaseKey, false);
    settings()->setValue(OptimizerKey, QStringLiteral("something else"));
    settings()->setValue(EstimationEndingCriterionKey, 0.5);

    // A canceled question changes nothing and writes nothing.
    const QString before = output();
    // No button is queued, so the question is answered as canceled.
    window->onResetData();
    EXPECT_EQ(before, output());
    EXPECT_EQ(1, rowCount("datasets"));

    prompter.buttons.enqueue(QMessageBox::Ok);
    window->onResetData();
    EXPECT_EQ(QStringLiteral("This will delete all loaded data. Continue?"),
              prompter.messages().last());
    // Trimming drops the final line break. These two lines must be the very last ones, so a reset
    // is not followed by an update's own output.
    EXPECT_TRUE(output().trimmed().endsWith(QStringLiteral("Resetting...\nData reset.")));
    EXPECT_EQ(0, rowCount("datasets"));
    // The groups table has its four rows after the clear: it is not emptied along with the
    // datasets.
    EXPECT_EQ(4, rowCount("groups"));
    EXPECT_EQ(-1, settings()->value(CurrentDatsetKey).toInt());
    EXPECT_EQ(-1, window->currentDataset());
    EXPECT_EQ(7, settings()->value(PrecisionEstKey).toInt());
    // The last file is on the keep list, so the user can find it again after clearing the data.
    EXPECT_EQ(dataFile("estimation/triple_per_tag.csv"), settings()->stringValue(PrevFileKey));
    EXPECT_EQ(600, settings()->value(GraphOutputWidthKey).toInt());
    EXPECT_EQ(TripleReleaseStudy, settings()->value(StudyTypeKey).toInt());
    EXPECT_TRUE(settings()->value(UsingVirtualReleaseKey).toBool());
    // The optimizer is compared with the default stored beside it, so the test does not depend on
    // which optimizer that is.
    EXPECT_EQ(settings()->stringValue(OptimizerDefaultKey), settings()->stringValue(OptimizerKey));
    EXPECT_DOUBLE_EQ(0.0001, settings()->value(EstimationEndingCriterionKey).toDouble());
    EXPECT_FALSE(window->navItem(SorelWindow::LoadAttributeGroupNav)->isEnabled());

    // The same file loads again into the emptied study, as a new dataset with fresh results.
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/triple_per_tag.csv")));
    // A single row shows that nothing of the first load came back next to the new dataset.
    EXPECT_EQ(1, rowCount("datasets"));
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
}

TEST_F(SorelWindowTest, FactoryResetForgetsTheKeepListButNotTheDesign)
{
    createWindow(PairedReleaseStudy);
    settings()->setValue(PrecisionEstKey, 7);
    // Only the stored text matters here; nothing is loaded, so the file does not have to exist.
    settings()->setValue(PrevFileKey, QStringLiteral("/data/fish.csv"));
    settings()->setValue(EstimationEndingCriterionKey, 0.5);
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->onResetAll();
    EXPECT_EQ(QStringLiteral("This will delete all loaded data and settings. Continue?"),
              prompter.messages().last());
    EXPECT_TRUE(output().trimmed().endsWith(QStringLiteral("Resetting...\nProgram reset.")))
        << output().toStdString();
    // This is where the two resets differ: "Clear Data" keeps the precision of 7 and the last
    // file, the factory reset puts the precision back to 4 and forgets the file.
    EXPECT_EQ(4, settings()->value(PrecisionEstKey).toInt());
    EXPECT_TRUE(settings()->stringValue(PrevFileKey).isEmpty());
    // The design is written back after the settings are wiped, since the open window still works
    // with it.
    EXPECT_EQ(PairedReleaseStudy, settings()->value(StudyTypeKey).toInt());
    EXPECT_EQ(settings()->stringValue(OptimizerDefaultKey), settings()->stringValue(OptimizerKey));
    EXPECT_DOUBLE_EQ(0.0001, settings()->value(EstimationEndingCriterionKey).toDouble());
}

TEST_F(SorelWindowTest, DesignChangeAsksResetsAndRetitles)
{
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    // The precision survives a change of design, while the other two go back to their defaults,
    // just as with "Clear Data".
    settings()->setValue(PrecisionEstKey, 6);
    settings()->setValue(UsingVirtualReleaseKey, false);
    settings()->setValue(GraphOutputWidthKey, 900);

    window->showStudyDesignWidget();
    auto* dialog =
        qobject_cast<StudyDesignDialog*>(window->subWindowWidget(SorelWindow::StudyDesignWindow));
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(PairedReleaseStudy, dialog->selectedDesign());

    // The design in force: nothing is asked.
    dialog->okButton()->click();
    // Gives a request that is still queued the chance to arrive, so that the empty message list
    // below is not merely checked too early.
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Cancel keeps the design; reopening shows the stored one.
    window->showStudyDesignWidget();
    // The same dialog object is used again: accepting it closes its window but does not delete it.
    dialog->setDesign(TripleReleaseStudy);
    dialog->okButton()->click();
    QCoreApplication::processEvents();
    // With no button queued the question is canceled. This is the first message of the test, since
    // choosing the current design asked nothing.
    ASSERT_EQ(1, prompter.messages().size());
    EXPECT_EQ(QStringLiteral("Changing the study type will delete all exisiting datasets and "
                             "results. Continue?"),
              prompter.messages().first());
    EXPECT_EQ(PairedReleaseStudy, settings()->value(StudyTypeKey).toInt());
    EXPECT_EQ(1, rowCount("datasets"));
    // The dialog was left showing the refused design. Opening it again reads the stored one, so a
    // canceled choice does not linger.
    window->showStudyDesignWidget();
    EXPECT_EQ(PairedReleaseStudy, dialog->selectedDesign());

    dialog->setDesign(TripleReleaseStudy);
    // The answer is queued only now, because an Ok queued earlier would have accepted the first
    // change.
    prompter.buttons.enqueue(QMessageBox::Ok);
    dialog->okButton()->click();
    QCoreApplication::processEvents();
    // Two in total: the canceled question and this one, with no further question about the reset.
    EXPECT_EQ(2, prompter.messages().size());
    EXPECT_EQ(TripleReleaseStudy, settings()->value(StudyTypeKey).toInt());
    // The setting and the window each hold the design; the title and the background below follow
    // from the new one.
    EXPECT_EQ(TripleReleaseStudy, window->studyDesign());
    EXPECT_EQ(QStringLiteral("Sorel: VIPRE"), window->windowTitle());
    EXPECT_EQ(QColor(230, 255, 204), backgroundTop());
    EXPECT_EQ(0, rowCount("datasets"));
    EXPECT_TRUE(settings()->value(UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(6, settings()->value(PrecisionEstKey).toInt());
    EXPECT_EQ(600, settings()->value(GraphOutputWidthKey).toInt());
    EXPECT_EQ(settings()->stringValue(OptimizerDefaultKey), settings()->stringValue(OptimizerKey));
    EXPECT_DOUBLE_EQ(0.0001, settings()->value(EstimationEndingCriterionKey).toDouble());
    // The reset removed the dialog's sub-window with the others.
    EXPECT_EQ(nullptr, window->subWindow(SorelWindow::StudyDesignWindow));
}

TEST_F(SorelWindowTest, ConstructorWithAnotherDesignResetsTheData)
{
    // The stored study is a paired one with a dataset, while the window below is created for a
    // single release. That mismatch is what triggers the reset.
    settings()->setValue(StudyTypeKey, PairedReleaseStudy);
    addDataset(QStringLiteral("old"));
    // The added dataset is the first row of its table, hence the 1. The selection must fall back
    // to -1 when that row is deleted.
    settings()->setValue(CurrentDatsetKey, 1);
    settings()->setValue(UsingVirtualReleaseKey, false);
    // Constructed directly instead of through createWindow(), so the test itself waits for the
    // first run to end.
    window = new SorelWindow(SingleReleaseStudy);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done.")));
    EXPECT_EQ(SingleReleaseStudy, settings()->value(StudyTypeKey).toInt());
    EXPECT_EQ(0, rowCount("datasets"));
    EXPECT_EQ(-1, settings()->value(CurrentDatsetKey).toInt());
    // The reset sets this according to the design: it stays false for a single release, whereas a
    // change to the triple release sets it to true.
    EXPECT_FALSE(settings()->value(UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(QStringLiteral("Sorel: Single Release"), window->windowTitle());
    EXPECT_EQ(QColor(255, 254, 204), backgroundTop());
}

TEST_F(SorelWindowTest, StaleSelectionsAreCorrected)
{
    const int dataset = addDataset(QStringLiteral("kept"));
    // The names run against the order of the ids, "b" before "a", so the fallback below shows that
    // the first row is taken and not the first name.
    const int first = addTagLifeDataset(QStringLiteral("b"));
    addTagLifeDataset(QStringLiteral("a"));
    // Five past the only dataset, so the selection points to no row. The tag-life id 99 and the
    // attribute 3 point to nothing either.
    settings()->setValue(CurrentDatsetKey, dataset + 5);
    settings()->setValue(CurrentTagLifeKey, 99);
    settings()->setValue(SelectedAttributeKey, 3);
    createWindow(PairedReleaseStudy);
    EXPECT_EQ(-1, settings()->value(CurrentDatsetKey).toInt());
    // An unknown tag-life selection moves to an existing dataset, unlike the other two, which
    // become -1 for none.
    EXPECT_EQ(first, settings()->value(CurrentTagLifeKey).toInt());
    EXPECT_EQ(-1, settings()->value(SelectedAttributeKey).toInt());
}

TEST_F(SorelWindowTest, UncleanExitClearsTheDataAtTheNextStart)
{
    addDataset(QStringLiteral("old"));
    // A session that did not end through the close handling leaves this value, and the next window
    // takes it as the sign to clear the study.
    settings()->setValue(CleanExitKey, false);
    createWindow(PairedReleaseStudy);
    EXPECT_EQ(0, rowCount("datasets"));
    // Only the close handling writes the flag.
    EXPECT_TRUE(settings()->value(CleanExitKey).toBool()); // the reset wrote its default
}

TEST_F(SorelWindowTest, DeletingTheOnlyTagLifeDatasetUnmapsLotsAndBins)
{
    createWindow(PairedReleaseStudy);
    // Here the tag-life file comes first. The capture history loaded after it maps its lots to the
    // only tag-life dataset by itself, as the count of unmapped lots shows.
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("loaders/tl_values.csv")));
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    EXPECT_EQ(0, scalar("SELECT COUNT(*) FROM lots WHERE tag_life_dataset_id IS NULL").toInt());
    const int id = scalar("SELECT id FROM tag_life_datasets").toInt();
    // Both loads have already written their "Done.", so the update after the deletion is
    // recognised by one more.
    const int done = output().count(QStringLiteral("Done."));
    window->onDeleteTagLifeData(id);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    EXPECT_EQ(0, rowCount("tag_life_datasets"));
    // The lots and bins stay with their dataset; only their link to the deleted tag-life dataset
    // is cleared, so no row refers to a missing one.
    EXPECT_EQ(0, scalar("SELECT COUNT(*) FROM lots WHERE tag_life_dataset_id IS NOT NULL").toInt());
    EXPECT_EQ(0, scalar("SELECT COUNT(*) FROM bins WHERE tag_life_dataset_id IS NOT NULL").toInt());
    EXPECT_EQ(0, window->navItem(SorelWindow::LoadTagLifeNav)->childCount());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(SorelWindowTest, AboutBoxIsBuiltOnceAndTitledWithTheProgramName)
{
    createWindow(PairedReleaseStudy);
    QDialog* shown[2] = {nullptr, nullptr};
    // Each handler writes to its own element of the array. Capturing the loop's reference binds to
    // the element itself, so the handler is still valid when the dialog is shown after the loop.
    for (QDialog*& slot : shown)
        prompter.dialogs.enqueue([&slot](QDialog* dialog) {
            slot = dialog;
            return int(QDialog::Accepted);
        });
    window->action(SorelWindow::AboutAction)->trigger();
    window->action(SorelWindow::AboutAction)->trigger();
    // Two null pointers would compare equal, so this makes sure a dialog was really shown before
    // the two are compared.
    ASSERT_NE(nullptr, shown[0]);
    EXPECT_EQ(shown[0], shown[1]);
    // For an executed dialog the prompter records the class name as its text.
    EXPECT_EQ(QStringLiteral("SorelInfo"), prompter.asked[0].text);
    EXPECT_EQ(QStringLiteral("Sorel"), shown[0]->windowTitle());
}

TEST_F(SorelWindowTest, OptimizerSettingsAreStoredOnlyWhenAccepted)
{
    createWindow(PairedReleaseStudy);
    const QString optimizer = settings()->stringValue(OptimizerKey);
    // Differs from the default of 0.0001, so a canceled dialog that wrote its own values or the
    // defaults would be noticed.
    settings()->setValue(EstimationEndingCriterionKey, 0.001);
    window->showOptimizerSettingsDialog(); // rejected by the empty queue
    EXPECT_EQ(optimizer, settings()->stringValue(OptimizerKey));
    EXPECT_DOUBLE_EQ(0.001, settings()->value(EstimationEndingCriterionKey).toDouble());
    // Takes the part after the last "::", so the name matches with or without a namespace in
    // front: "a::B" gives "B".
    EXPECT_EQ(QStringLiteral("OptimizerSetupDialog"), prompter.asked.last().text.section("::", -1));
}

TEST_F(SorelWindowTest, TagLifeWarningTexts)
{
    createWindow(TripleReleaseStudy);
    window->showTagLifeWarning();
    ASSERT_EQ(1, prompter.messages().size());
    EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked.last().title);
    // Compared as a whole, including the line break and the menu names the user has to follow.
    EXPECT_EQ(QStringLiteral("Tag Life Corrections are currently disabled.\nTo change, go to "
                             "\"Edit\" menu, select \"Settings\" and the \"Advanced\" tab."),
              prompter.messages().first());
}

TEST_F(SorelWindowTest, NavigationTreeAndMenusHoldTheirEntries)
{
    createWindow(PairedReleaseStudy);
    int items = 0;
    // Counts the numbers that have an item: 36 of the 45 from 0 to 44, the other nine being gaps.
    for (int id = 0; id <= 44; ++id)
        items += window->navItem(static_cast<sorel::NavId>(id)) ? 1 : 0;
    EXPECT_EQ(36, items);
    // The space at the end belongs to the item's text.
    EXPECT_EQ(QStringLiteral("Assign Tag Life Curves "),
              window->navItem(SorelWindow::AssignTagLifeCurvesNav)->itemText());
    EXPECT_EQ(QStringLiteral("Analysis"), window->navItem(SorelWindow::AnalysisNav)->itemText());
    QStringList analysis;
    // Separators are actions as well, so they are left out before the texts are compared.
    for (QAction* a : window->menu(SorelWindow::AnalysisMenu)->actions())
        if (!a->isSeparator())
            analysis << a->text();
    EXPECT_EQ(QStringList({"Calculate Tag Correction Table", "Equate Parameters Across Releases",
                           "Constrain Parameters", "Compute", "Estimate Full Variance"}),
              analysis);
    // The base window has a Save action; it exists here but is hidden.
    EXPECT_FALSE(window->action(SorelWindow::SaveAction)->isVisible());
}

// A fit whose flag the study refuses to store is not the study's: the refusal is an error line
// with the database's text, the run says it failed, and nothing shows the fit as done.
TEST_F(SorelWindowTest, AnEstimationWhoseFlagIsRefusedNeverSaysItIsComplete)
{
    // Corrections are off so that the estimation itself can succeed, and storing its flag is the
    // only step that fails.
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    // The trigger rejects just one write: this key with the value true. Other settings, and this
    // flag being set to false, are still stored.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'is_estimate_active' "
         "AND NEW.value = 'true' BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    window->estimate();
    ASSERT_TRUE(
        waitForOutput(QStringLiteral("Unable to save the setting \"is_estimate_active\": refused "
                                     "here")))
        << output().toStdString();
    // The error line appears while the run is still finishing. The menu turning on again marks its
    // end, and the final lines are checked only then.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return window->menu(SorelWindow::AnalysisMenu)->isEnabled(); }, 60000));

    // Split so that contains() compares whole lines and not parts of them.
    const QStringList lines = output().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("Estimation failed: its completion could not be "
                                              "stored.")))
        << output().toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("Estimation complete.")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Estimation complete.")));
    EXPECT_FALSE(settings()->value(IsEstimateActiveKey).toBool());
    // Read from the table as well as through the settings object, so that a value held in memory
    // cannot differ unnoticed from the stored one.
    EXPECT_FALSE(scalar("SELECT value FROM settings WHERE key = 'is_estimate_active'").toBool());
    EXPECT_FALSE(window->navItem(SorelWindow::ModeledReportNav)->isEnabled());
    // The window is free again and the estimation can be repeated.
    EXPECT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());
}

TEST_F(SorelWindowTest, CanceledEstimationWritesItsCancelLineAndSetsNoFlag)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    {
        // The held run cannot end before the cancel.
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        window->estimate();
        ASSERT_TRUE(window->dataMgr()->isRunning());
        // Emitting the dialog's signal does what its Cancel button would do. The run is still
        // held, so the cancel is certain to reach it before it ends.
        emit window->progressDialog()->canceled();
    }
    // The hold ended with the block above, so only now can the run notice the cancel and finish.
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation canceled.")));
    EXPECT_TRUE(output().contains(QStringLiteral("Canceling...")));
    EXPECT_FALSE(output().contains(QStringLiteral("Estimation complete.")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Estimation complete.")));
    EXPECT_FALSE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_FALSE(window->progressDialog()->isVisible());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());

    // The next "Compute" is not stopped by the earlier cancel.
    prompter.buttons.enqueue(QMessageBox::Ok);
    // A cancel request left over from the first run would end this one early, so only a completed
    // estimation passes.
    window->estimate();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete.")));
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
}

TEST_F(SorelWindowTest, CanceledUpdateSaysSoAndEndsWithTheRefresh)
{
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    // Counted after the load, because the canceled update writes a "Done." of its own.
    const int done = output().count(QStringLiteral("Done."));
    {
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        // Holding the run guarantees that the update is still active when the cancel is sent,
        // however fast the machine is.
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        ASSERT_TRUE(window->dataMgr()->isRunning());
        emit window->progressDialog()->canceled();
    }
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    // A canceled update reports itself in a box and still goes through the refresh, unlike a
    // canceled estimation, which ends with a line in the output.
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Update canceled!")));
    EXPECT_TRUE(window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled());
}

// The curve is chosen through the tag-life list model, as the tag-life panel's Apply does; the
// window hands its fitted curve to the data manager before the correction run.
TEST_F(SorelWindowTest, CorrectionTableAndComputeCompleteAndAStoppedBootstrapSaysItFailed)
{
    createWindow(TripleReleaseStudy);
    // Every failure time outlasts every fish's travel time, so every factor of every replicate
    // is 1 whatever is drawn, and every replicate refits the point fit.
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("app/lasting_tag_lives.csv")));
    // Loaded after the tag lives, so its lots and bins have a tag-life dataset to be mapped to.
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad,
                     dataFile("estimation/taglife/correction_triple.csv")));
    const int tagLife = scalar("SELECT id FROM tag_life_datasets").toInt();
    ASSERT_TRUE(chooseCurve(tagLife, NonParametricCurve));

    auto iterations = [](int count) {
        // The count is captured by value, since the handler is called after this function has
        // returned.
        return [count](QDialog* dialog) {
            qobject_cast<QInputDialog*>(dialog)->setIntValue(count);
            return int(QDialog::Accepted);
        };
    };
    const int done = output().count(QStringLiteral("Done."));
    prompter.dialogs.enqueue(iterations(100));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    EXPECT_EQ(100, settings()->value(TagLifeBootstrapIterationsKey).toInt());
    ASSERT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();
    // There is one curve for the one tag-life dataset in use, stored under the id of that dataset.
    ASSERT_EQ(1u, window->dataMgr()->survivalFunctions().size());
    EXPECT_EQ(1u, window->dataMgr()->survivalFunctions().count(tagLife));
    const TagLifeCorrectionI* correction = window->dataMgr()->correction();
    const ReleaseMap& map = *window->dataMgr()->releaseMap();
    for (int r = 0; r < map.releaseCount(); ++r) {
        for (int s = 1; s < map.releaseSiteIds()[r].size(); ++s) {
            // An exact comparison is right here: if every replicate gives a factor of 1, the mean
            // is 100 / 100 = 1 and the variance is 0, with no rounding.
            EXPECT_EQ(1.0, correction->correction(r, 0, s)) << r << " " << s;
            EXPECT_EQ(0.0, correction->correctionVariance(r, 0, s)) << r << " " << s;
        }
    }

    prompter.buttons.enqueue(QMessageBox::Ok);
    window->estimate();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."))) << output().toStdString();
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Estimation complete.")));
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());

    // Fish detected at every site they pass put detection probabilities on their bounds: the
    // Hessian of the fit is singular, so every replicate fails and the bootstrap stops on too
    // many failed iterations. It reports the failure, never its completion, and sets no flag.
    EXPECT_TRUE(output().contains(QStringLiteral("Singular Hessian in calculating covariance")));
    prompter.dialogs.enqueue(iterations(100));
    window->estimateFullVariance();
    // Waits for either outcome. A bootstrap that wrongly claimed completion would then fail in the
    // checks below at once and not after two minutes of waiting.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !window->runControl()->isWorking() &&
                   (output().contains(QStringLiteral("Bootstrapping failed")) ||
                    prompter.messages().contains(QStringLiteral("Bootstrapping complete.")));
        },
        120000))
        << output().toStdString();
    // The reason is checked too, so that a bootstrap failing for some other cause does not pass.
    EXPECT_TRUE(output().contains(
        QStringLiteral("Too many consecutive failures - unable to estimate full variance")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Bootstrapping complete.")));
    EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
}

TEST_F(SorelWindowTest, ClosingIsRefusedDuringAnUpdateAndDeletingWaitsForTheWorkers)
{
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    {
        // The update cannot end while this object lives, so the close below is sure to meet a
        // running one.
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        ASSERT_TRUE(window->dataMgr()->isRunning());
        EXPECT_FALSE(window->close());
    }
    EXPECT_EQ(
        1, prompter.messages().count(QStringLiteral(
               "Can't exit while processes are active. Please wait until updates are complete.")));
    // Deleting the window while the update still runs waits for it instead of stopping it.
    // The run before and the reports it refreshes end first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
    // Attached only once everything is idle, so the counts of 1 below belong to the single run
    // started next. The data manager is itself a thread, hence the thread's signals.
    QSignalSpy started(window->dataMgr(), &QThread::started);
    QSignalSpy ended(window->dataMgr(), &QThread::finished);
    window->updateData(DataMgr::DatasetAndCorrectionStages, false);
    // Nothing holds the run this time. The destructor has to block until it ends, since a thread
    // object must not be destroyed while it is running.
    delete window;
    EXPECT_TRUE(window.isNull());
    // The run had ended when the window was gone, and nothing writes to the study after it.
    EXPECT_EQ(1, started.count());
    // The spy records the signal directly in the thread that emits it, so it is counted even
    // though no events are processed during the deletion.
    EXPECT_EQ(1, ended.count());
    // SQLite counts the rows changed since the connection was opened. An equal count after all
    // queued events are delivered shows that none of them wrote to the study.
    const QVariant changes = scalar("SELECT total_changes()");
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, scalar("SELECT total_changes()"));
}

// The Edit menu's numbers are the application's: they never take the place of the base's
// standard actions of the same numbers.
TEST_F(SorelWindowTest, EditActionsLeaveTheStandardActionsOfTheirNumbers)
{
    createWindow(PairedReleaseStudy);
    // Looked up by number after the Edit menu is filled, so an entry registered under the same
    // number would show up here with the wrong text.
    ASSERT_NE(nullptr, window->action(SorelWindow::TileAction));
    EXPECT_EQ(QStringLiteral("Tile Windows"), window->action(SorelWindow::TileAction)->text());
    EXPECT_EQ(QStringLiteral("Print preview"),
              window->action(SorelWindow::PrintPreviewAction)->text());

    QStringList edit;
    // Separators are kept as "--", so the place where the resets are divided from the other
    // entries is checked as well.
    for (const QAction* action : window->menu(SorelWindow::EditMenu)->actions())
        edit << (action->isSeparator() ? QStringLiteral("--") : action->text());
    // The extra parentheses keep the commas of the list from being read as separate arguments of
    // the macro.
    EXPECT_EQ((QStringList{"Change Study Design", "Settings", "Optimizer Settings", "--",
                           "Clear Data", "Factory Reset"}),
              edit);
    EXPECT_EQ(QStringLiteral("Change Study Design"),
              window->action(SorelWindow::ChangeStudyDesignAction)->text());
    EXPECT_EQ(QStringLiteral("Optimizer Settings"),
              window->action(SorelWindow::OptimizerSettingsAction)->text());
    // The three that share a number: the registry keeps the last.
    EXPECT_EQ(QStringLiteral("Factory Reset"),
              window->action(SorelWindow::FactoryResetAction)->text());
    // An action outside the Edit menu, to show that it too is still found under its own number.
    EXPECT_EQ(QStringLiteral("Report Generator"),
              window->action(SorelWindow::ReportGeneratorAction)->text());
}
