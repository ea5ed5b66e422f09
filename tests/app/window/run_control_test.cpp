// Run control in the window: which stages an update runs, how loads and data-manager runs end
// (committed or rolled back, cancelled or complete), what a run asked for a correction says
// when it builds none, the progress label of each run, and the navigation tree's context menu.
#include "WindowTest.h"

#include "../../studydb/support/CommitHook.h"
#include "../../studydb/support/InsertHook.h"

#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "framework/mainwindow/NavPanelModel.h"
#include "framework/mainwindow/NavPanelView.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "studydb/settings/TagLifeCurveType.h"
#include "tests/support/FailsafeOpener.h"
#include "tests/support/HeldDataMgrRuns.h"
#include "tests/support/ProgressGate.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

using namespace sorel;
using sorel_test::FailsafeOpener;
using sorel_test::HeldDataMgrRuns;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

std::function<int(QDialog*)> iterations(int count)
{
    return [count](QDialog* dialog) {
        qobject_cast<QInputDialog*>(dialog)->setIntValue(count);
        return int(QDialog::Accepted);
    };
}

const QString CurvesNotAssignedText =
    QStringLiteral("No tag life correction was built: a tag life dataset used by the dataset's "
                   "bins has no tag life curve assigned.");

} // namespace

class RunControlTest : public WindowTest {
protected:
    int count(const QString& line) const { return output().split(QLatin1Char('\n')).count(line); }
    bool waitForDone(int before) { return waitForOutput(QStringLiteral("Done."), before + 1); }

    // A window of the paired design with the paired study loaded; whether the load went through.
    bool openPairedStudy()
    {
        createWindow(PairedReleaseStudy);
        return load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv"));
    }

    // "Calculate Tag Correction Table" cancelled as its run reaches the tag-life correction,
    // waited for to its "Done."; whether it ended.
    bool cancelCorrectionTable()
    {
        HeldDataMgrRuns gate(window->dataMgr(), DataMgr::EstimationDependencies);
        const int done = count(QStringLiteral("Done."));
        prompter.dialogs.enqueue(iterations(100));
        window->calculateTagCorrectionTable();
        if (!gate.waitUntilReached())
            return false;
        emit window->progressDialog()->canceled();
        gate.open();
        return waitForDone(done);
    }

    // A study of the correction tests (the triple one unless named) with its tag-life data, the
    // non-parametric curve chosen, 100 tag-life bootstrap iterations.
    void loadCorrectionStudy(const char* study = "estimation/taglife/correction_triple.csv")
    {
        settings()->setValue(TagLifeBootstrapIterationsKey, 100);
        ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("app/tag_lives.csv")));
        ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile(study)));
        ASSERT_TRUE(
            chooseCurve(scalar("SELECT id FROM tag_life_datasets").toInt(), NonParametricCurve));
    }
};

// With a curve chosen but no stored tag-life estimates, an update (after a load, a change of
// sites, release roles or attribute groups) builds statistics and CJS estimates only: the
// curves are not handed over and no correction is built.
TEST_F(RunControlTest, AnUpdateWithoutStoredEstimatesBuildsNoCorrection)
{
    createWindow(TripleReleaseStudy);
    ASSERT_NO_FATAL_FAILURE(loadCorrectionStudy());
    const int done = count(QStringLiteral("Done."));
    window->updateData(DataMgr::DatasetAndCorrectionStages, false);
    ASSERT_TRUE(waitForDone(done));
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_TRUE(window->dataMgr()->survivalFunctions().empty());
    EXPECT_FALSE(TagLifeDatasetsController().estimatesExist());
    EXPECT_FALSE(window->navItem(SorelWindow::ComputeNav)->isEnabled());
    EXPECT_FALSE(output().contains(QStringLiteral("No tag life correction")));
}

// A correction stopped by a cancel stays marked, but an update that leaves the tag-life stages
// out does not run it; the next run that asks for it builds it.
TEST_F(RunControlTest, ACanceledCorrectionWaitsForTheNextRunThatAsksForIt)
{
    createWindow(TripleReleaseStudy);
    ASSERT_NO_FATAL_FAILURE(loadCorrectionStudy());
    const int done = count(QStringLiteral("Done."));
    ASSERT_TRUE(cancelCorrectionTable());
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Update canceled!")));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    const int tagLifeStages = DataMgr::EstimationDependencies | DataMgr::StoredCorrections;
    EXPECT_EQ(tagLifeStages, window->dataMgr()->dirtyFlags() & tagLifeStages);

    window->updateData(DataMgr::DatasetAndCorrectionStages, false);
    ASSERT_TRUE(waitForDone(done + 1));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_FALSE(TagLifeDatasetsController().estimatesExist());
    EXPECT_EQ(tagLifeStages, window->dataMgr()->dirtyFlags() & tagLifeStages);

    prompter.dialogs.enqueue(iterations(100));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForDone(done + 2));
    EXPECT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();
    EXPECT_EQ(0, window->dataMgr()->dirtyFlags());
}

// A load that did not commit was rolled back, whatever error it kept: it ends with the
// cancellation handling (its kept text, or "Data load canceled.", as an error line and in a
// critical box, then its cancel line) and leaves the study as it was.
TEST_F(RunControlTest, LoadsThatDidNotCommitEndAsCanceled)
{
    createWindow(SingleReleaseStudy);
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile("app/multirun.study.csv")));
    ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, dataFile("app/multirun_groups.csv")));
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("loaders/tl_values.csv")));
    // A row that breaks a deferred foreign key makes the commit of the load that wrote it fail
    // (the tag-life data's own key would refuse its rows before that: a tag-life load fails at
    // the prepare of its insert instead).
    exec("CREATE TABLE guard_parent (id INTEGER PRIMARY KEY)");
    exec("CREATE TABLE guard_child (parent INTEGER REFERENCES guard_parent (id) DEFERRABLE "
         "INITIALLY DEFERRED)");
    const auto failCommitOn = [](const std::string& table) {
        return std::vector<std::string>{"PRAGMA foreign_keys = ON",
                                        "CREATE TRIGGER guard AFTER INSERT ON " + table +
                                            " BEGIN INSERT INTO guard_child VALUES (1); END"};
    };
    const std::vector<std::string> stopFailing = {"DROP TRIGGER guard",
                                                  "PRAGMA foreign_keys = OFF"};
    // The writes that set up a new dataset are part of its load.
    const auto refuse = [](const std::string& when) {
        return std::vector<std::string>{"CREATE TRIGGER refuse " + when +
                                        " BEGIN SELECT RAISE(ABORT, 'refused'); END"};
    };
    const std::vector<std::string> stopRefusing = {"DROP TRIGGER refuse"};
    const struct {
        const char* name;
        sorel::RunType kind;
        const char* file;
        std::vector<std::string> before;
        std::vector<std::string> after;
        const char* kept; // empty: the load kept no error text
        const char* canceledLine;
    } cases[] = {
        {"capture-history commit", sorel::RunType::CaptureHistoryLoad, "app/multirun.study.csv",
         failCommitOn("datasets"), stopFailing, "FOREIGN KEY constraint failed", "Load canceled."},
        {"capture-history release roles", sorel::RunType::CaptureHistoryLoad,
         "app/multirun.study.csv", refuse("BEFORE INSERT ON groups_releases"), stopRefusing,
         "refused", "Load canceled."},
        {"capture-history attribute tables", sorel::RunType::CaptureHistoryLoad,
         "app/multirun.study.csv", refuse("BEFORE DELETE ON attributes_groups_tags"), stopRefusing,
         "refused", "Load canceled."},
        {"capture-history bins' tag-life data", sorel::RunType::CaptureHistoryLoad,
         "app/multirun.study.csv", refuse("BEFORE UPDATE ON bins"), stopRefusing, "refused",
         "Load canceled."},
        {"capture-history lots' tag-life data", sorel::RunType::CaptureHistoryLoad,
         "app/multirun.study.csv", refuse("BEFORE UPDATE ON lots"), stopRefusing, "refused",
         "Load canceled."},
        {"attribute-group commit", sorel::RunType::AttributeGroupLoad, "app/multirun_groups.csv",
         failCommitOn("attribute_groups"), stopFailing, "", "Attribute groups load canceled."},
        {"tag-life prepare",
         sorel::RunType::TagLifeLoad,
         "loaders/tl_values.csv",
         {"ALTER TABLE tag_life_data RENAME TO tag_life_data_away"},
         {"ALTER TABLE tag_life_data_away RENAME TO tag_life_data"},
         "",
         "Load canceled."},
    };
    const auto study = [this] {
        QStringList counts;
        for (const char* table : {"datasets", "dets", "attributes", "attribute_groups",
                                  "attributes_groups_tags", "tag_life_datasets"})
            counts << QString::number(rowCount(table));
        return counts.join(QLatin1Char(' '));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& sql : c.before)
            exec(sql);
        const QString before = study();
        const int messages = prompter.messages().size();
        const int done = count(QStringLiteral("Done."));
        const int loaded = count(QStringLiteral("Attributes groups loaded."));
        const bool ended = load(c.kind, dataFile(QString::fromLatin1(c.file)),
                                QString::fromLatin1(c.canceledLine));
        for (const std::string& sql : c.after)
            exec(sql);
        ASSERT_TRUE(ended) << output().toStdString();
        const QString kept =
            *c.kept ? QString::fromLatin1(c.kept) : QStringLiteral("Data load canceled.");
        EXPECT_EQ(before, study());
        ASSERT_LT(messages, prompter.messages().size());
        EXPECT_EQ(kept, prompter.messages().last());
        EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
        // The error line comes just before the cancel line.
        const QStringList lines = output().split(QLatin1Char('\n'));
        EXPECT_EQ(kept, lines.value(lines.lastIndexOf(QString::fromLatin1(c.canceledLine)) - 1));
        EXPECT_FALSE(prompter.messages().mid(messages).contains(QStringLiteral("Load compelete.")));
        EXPECT_EQ(done, count(QStringLiteral("Done.")));
        EXPECT_EQ(loaded, count(QStringLiteral("Attributes groups loaded.")));
        EXPECT_TRUE(window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled());
    }
}

// A Cancel that comes as the load's commit goes through (here a cancel of the load runner as
// the progress dialog's gives it) is too late: the runner ends its run as cancelled, but the study
// holds the new dataset, so the window ends the load as completed, with the dataset set up, and
// never says it was cancelled.
TEST_F(RunControlTest, ACancelDuringTheCommitOfALoadComesTooLate)
{
    createWindow(PairedReleaseStudy);
    zor::ThreadRunner* runner = window->runner();
    QSignalSpy canceled(runner, &zor::ThreadRunner::runCanceled);
    {
        const CommitHook cancelAtCommit(db(), "datasets", "", [runner] { runner->cancel(); });
        ASSERT_TRUE(
            load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")))
            << output().toStdString();
        ASSERT_TRUE(cancelAtCommit.fired());
    }
    EXPECT_EQ(1, canceled.count());
    EXPECT_EQ(1, rowCount("datasets"));
    EXPECT_LT(0, rowCount("groups_releases"));
    EXPECT_EQ(scalar("SELECT id FROM datasets").toInt(),
              settings()->value(CurrentDatsetKey).toInt());
    EXPECT_FALSE(output().contains(QStringLiteral("canceled"))) << output().toStdString();
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Data load canceled.")));
}

// The window ends a load from its runner's end signal, which may come before the thread is
// joined: the runner orders what the load left before the window's handler. Here nothing else
// orders it, as ThreadSanitizer sees it: the thread's end is waited for through the toolkit's
// own lock, and the window's events are delivered without the event loop's wake-up.
TEST_F(RunControlTest, ALoadEndsFromItsRunnersEndSignalWithWhatTheLoadLeft)
{
    createWindow(PairedReleaseStudy);
    const int done = count(QStringLiteral("Done."));
    prompter.files.enqueue(dataFile("estimation/paired_per_tag.csv"));
    window->loadDataFile(static_cast<int>(sorel::RunType::CaptureHistoryLoad));
    ASSERT_TRUE(window->runner()->QThread::wait(60000));
    QCoreApplication::sendPostedEvents(window);
    ASSERT_TRUE(waitForDone(done)) << output().toStdString();
    EXPECT_EQ(1, rowCount("datasets"));
    EXPECT_EQ(scalar("SELECT id FROM datasets").toInt(),
              settings()->value(CurrentDatsetKey).toInt());
}

// Without a run (no dataset) nothing was canceled, whatever the run before.
TEST_F(RunControlTest, AnUpdateWithoutARunNeverSaysCanceled)
{
    ASSERT_TRUE(openPairedStudy());
    const int done = count(QStringLiteral("Done."));
    {
        HeldDataMgrRuns gate(window->dataMgr(), DataMgr::DatasetDependencies);
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        ASSERT_TRUE(gate.waitUntilReached());
        emit window->progressDialog()->canceled();
        gate.open();
        ASSERT_TRUE(waitForDone(done));
    }
    ASSERT_EQ(1, prompter.messages().count(QStringLiteral("Update canceled!")));

    settings()->setValue(CurrentDatsetKey, -1);
    window->updateData(DataMgr::DatasetAndCorrectionStages, false);
    EXPECT_EQ(done + 2, count(QStringLiteral("Done.")));
    EXPECT_EQ(1, prompter.messages().count(QStringLiteral("Update canceled!")));
}

// A Cancel that comes once the run's last stage has returned stops nothing: the update and the
// estimation end as completed, with their results.
TEST_F(RunControlTest, ACancelAfterTheLastStageChangesNothing)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    ASSERT_TRUE(openPairedStudy());
    const int done = count(QStringLiteral("Done."));
    {
        HeldDataMgrRuns gate(window->dataMgr(), 0);
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        ASSERT_TRUE(gate.waitUntilReached());
        emit window->progressDialog()->canceled();
        gate.open();
        ASSERT_TRUE(waitForDone(done));
    }
    EXPECT_TRUE(output().contains(QStringLiteral("Canceling...")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Update canceled!")));
    EXPECT_FALSE(window->dataMgr()->isCanceled());
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
    EXPECT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());

    {
        HeldDataMgrRuns gate(window->dataMgr(), 0);
        prompter.buttons.enqueue(QMessageBox::Ok);
        window->estimate();
        ASSERT_TRUE(gate.waitUntilReached());
        emit window->progressDialog()->canceled();
        gate.open();
        ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete.")))
            << output().toStdString();
    }
    EXPECT_FALSE(output().contains(QStringLiteral("Estimation canceled.")));
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Estimation complete.")));
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
}

// "Calculate Tag Correction Table" and the corrections switch ask for a correction: a run that
// ends without one says why. The curve that cannot be fit is named.
TEST_F(RunControlTest, ARunAskedForACorrectionThatBuildsNoneSaysWhy)
{
    // A tag-life dataset without failure times: no curve can be fit to it.
    const int empty = addTagLifeDataset(QStringLiteral("no times"));
    createWindow(TripleReleaseStudy);
    settings()->setValue(TagLifeBootstrapIterationsKey, 100);
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad,
                     dataFile("estimation/taglife/correction_triple.csv")));
    ASSERT_EQ(empty, scalar("SELECT DISTINCT tag_life_dataset_id FROM bins").toInt());
    EXPECT_FALSE(output().contains(CurvesNotAssignedText));

    // No curve chosen: the switch's forced update leaves the stages out and says so.
    int done = count(QStringLiteral("Done."));
    window->onTagLifeDisabledChanged();
    ASSERT_TRUE(waitForDone(done));
    EXPECT_EQ(1, count(CurvesNotAssignedText)) << output().toStdString();

    ASSERT_TRUE(chooseCurve(empty, Weibull2Curve));
    done = count(QStringLiteral("Done."));
    prompter.dialogs.enqueue(iterations(100));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForDone(done));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    const QStringList lines = output().split(QLatin1Char('\n'));
    const int updating = lines.lastIndexOf(QStringLiteral("Updating..."));
    EXPECT_EQ(QStringList({QStringLiteral("The tag life curve of \"no times\" cannot be fit: the "
                                          "dataset is left out of the tag life correction."),
                           QStringLiteral("No tag life correction was built: no tag life curve "
                                          "could be fit to the tag life data."),
                           QStringLiteral("Done.")}),
              lines.mid(updating + 1, 3))
        << output().toStdString();

    // An ordinary update that leaves the stages out stays silent.
    done = count(QStringLiteral("Done."));
    window->updateData(DataMgr::DatasetAndCorrectionStages, false);
    ASSERT_TRUE(waitForDone(done));
    const QStringList after = output().split(QLatin1Char('\n'));
    EXPECT_EQ(QStringList({QStringLiteral("Updating..."), QStringLiteral("Done.")}),
              after.mid(after.lastIndexOf(QStringLiteral("Updating...")), 2))
        << output().toStdString();
}

// Turning the corrections on before any tag-life data is loaded: nothing was fitted, so
// nothing failed to fit.
TEST_F(RunControlTest, TurningCorrectionsOnWithoutTagLifeDataSaysNoneIsLoaded)
{
    createWindow(TripleReleaseStudy);
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad,
                     dataFile("estimation/taglife/correction_triple.csv")));
    ASSERT_EQ(0, TagLifeDatasetsController().count());

    settings()->setValue(TagLifeCorrectionsDisabledKey, false);
    const int done = count(QStringLiteral("Done."));
    window->onTagLifeDisabledChanged();
    ASSERT_TRUE(waitForDone(done));
    const QStringList lines = output().split(QLatin1Char('\n'));
    EXPECT_EQ(QStringList({QStringLiteral("No tag life correction was built: no tag life data is "
                                          "loaded."),
                           QStringLiteral("Done.")}),
              lines.mid(lines.lastIndexOf(QStringLiteral("Updating...")) + 1, 2))
        << output().toStdString();
}

// The correction cannot be interrupted: a Cancel that comes while it is built (here as it
// stores its first factor, a cancel of the data manager as the progress dialog's gives it) is
// too late for it. With no stage after it the update ends as completed, and the correction it
// built and stored is in use.
TEST_F(RunControlTest, ACancelWhileTheCorrectionIsBuiltComesTooLateForIt)
{
    createWindow(TripleReleaseStudy);
    ASSERT_NO_FATAL_FAILURE(loadCorrectionStudy());
    const int done = count(QStringLiteral("Done."));
    {
        DataMgr* dataMgr = window->dataMgr();
        InsertHook cancelAtStore(db(), "tag_life_correction_estimates", "",
                                 [dataMgr] { dataMgr->cancel(); });
        prompter.dialogs.enqueue(iterations(100));
        window->calculateTagCorrectionTable();
        ASSERT_TRUE(waitForDone(done));
        ASSERT_TRUE(cancelAtStore.fired());
    }
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Update canceled!")));
    EXPECT_FALSE(window->dataMgr()->isCanceled());
    EXPECT_EQ(0, window->dataMgr()->dirtyFlags());
    ASSERT_NE(nullptr, window->dataMgr()->correction());
    EXPECT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();
    EXPECT_TRUE(TagLifeDatasetsController().estimatesExist());
    EXPECT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());
}

// While a Compute builds the tag-life correction (one a cancelled run left to build), the
// progress dialog shows the percentage of its replicates done, before and after a Cancel. The
// Cancel, too late for the correction, says in the label that it finishes first; the fit after
// it is canceled before it begins, so the dialog never turns busy again, and the run ends as
// canceled with no modeled estimates.
TEST_F(RunControlTest, ACancelWhileTheCorrectionIsBuiltShowsItsProgressAndCancelsTheRest)
{
    createWindow(TripleReleaseStudy);
    ASSERT_NO_FATAL_FAILURE(loadCorrectionStudy());
    ASSERT_TRUE(cancelCorrectionTable());
    ASSERT_EQ(nullptr, window->dataMgr()->correction());

    const QString finishesFirst = QStringLiteral(
        "Canceling... The tag life correction finishes first; the rest of the run is then "
        "canceled.");
    QProgressDialog* dialog = window->progressDialog();
    const auto shows = [dialog](int percent) {
        return QTest::qWaitFor([&] { return dialog->value() == percent; }, 60000);
    };
    QSignalSpy busy(window->runner(), &zor::ThreadRunner::busy);
    {
        sorel_test::ProgressGate first(window->runner(), 10);
        window->estimate();
        ASSERT_TRUE(first.waitUntilHeld()) << output().toStdString();
        const int heldAt = window->dataMgr()->correctionPercent();
        ASSERT_GE(heldAt, 10);
        ASSERT_LT(heldAt, 100);
        ASSERT_TRUE(shows(heldAt));
        EXPECT_EQ(100, dialog->maximum());
        EXPECT_EQ(QStringLiteral("Estimating..."), dialog->labelText());

        emit dialog->canceled();
        EXPECT_EQ(finishesFirst, dialog->labelText());
        EXPECT_EQ(0, dialog->minimum());
        EXPECT_EQ(100, dialog->maximum());
        EXPECT_EQ(heldAt, dialog->value());
        EXPECT_TRUE(dialog->isVisible());

        sorel_test::ProgressGate later(window->runner(), heldAt + 1);
        first.open();
        ASSERT_TRUE(later.waitUntilHeld()) << output().toStdString();
        const int laterAt = window->dataMgr()->correctionPercent();
        EXPECT_GT(laterAt, heldAt);
        EXPECT_TRUE(shows(laterAt));
        EXPECT_EQ(100, dialog->maximum());
        EXPECT_EQ(finishesFirst, dialog->labelText());
        later.open();
        ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation canceled.")))
            << output().toStdString();
    }
    EXPECT_EQ(0, busy.count());
    EXPECT_TRUE(output().contains(QStringLiteral("Canceling...")));
    EXPECT_FALSE(output().contains(QStringLiteral("Estimation complete.")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Estimation complete.")));
    EXPECT_TRUE(window->dataMgr()->isCanceled());
    EXPECT_EQ(nullptr, window->dataMgr()->modeledEstimates());
    EXPECT_FALSE(settings()->value(IsEstimateActiveKey).toBool());
    // The correction ran to its end and is in use.
    ASSERT_NE(nullptr, window->dataMgr()->correction());
    EXPECT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();
    EXPECT_TRUE(TagLifeDatasetsController().estimatesExist());
    EXPECT_EQ(-1, window->dataMgr()->correctionPercent());
    EXPECT_FALSE(dialog->isVisible());
}

// A correction short of data is used and says so in one error line: in the single study of the
// correction tests lot B has nine fish, too few for a factor at any site.
TEST_F(RunControlTest, ACorrectionShortOfDataSaysSo)
{
    createWindow(SingleReleaseStudy);
    ASSERT_NO_FATAL_FAILURE(loadCorrectionStudy("estimation/taglife/correction_single.csv"));
    const int done = count(QStringLiteral("Done."));
    prompter.dialogs.enqueue(iterations(100));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForDone(done));
    EXPECT_EQ(1, count(QStringLiteral("Insufficient data for tag life correction estimates. "
                                      "Parameter estimates are unavailable.")))
        << output().toStdString();
    ASSERT_NE(nullptr, window->dataMgr()->correction());
    EXPECT_FALSE(window->dataMgr()->correctionComplete());
}

// A correction whose store is refused is not used: the update ends as usual, with the
// database's text as an error line and in a box, and no line about data it does not lack. Stored
// tables that a change could not empty are said so and stay marked: the corrections the
// change's update and the next forced one build replace them, never read them back (they hold
// the non-parametric correction; the next one is of the Weibull curve).
TEST_F(RunControlTest, RefusedCorrectionWritesAreReportedAndNeverPassedOffAsDone)
{
    createWindow(TripleReleaseStudy);
    ASSERT_NO_FATAL_FAILURE(loadCorrectionStudy());
    const QString unavailable = QStringLiteral(
        "Insufficient data for tag life correction estimates. Parameter estimates are "
        "unavailable.");
    const QString notStored =
        QStringLiteral("The tag life correction could not be stored: refused");
    const QString notEmptied =
        QStringLiteral("The tag life correction tables could not be emptied: refused");

    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.tag_life_correction_estimates "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    int done = count(QStringLiteral("Done."));
    prompter.dialogs.enqueue(iterations(100));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForDone(done));
    exec("DROP TRIGGER temp.refuse");
    EXPECT_EQ(1, count(notStored)) << output().toStdString();
    EXPECT_EQ(0, count(unavailable));
    EXPECT_TRUE(prompter.messages().contains(notStored));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Update canceled!")));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_FALSE(TagLifeDatasetsController().estimatesExist());
    EXPECT_FALSE(window->navItem(SorelWindow::ComputeNav)->isEnabled());

    done = count(QStringLiteral("Done."));
    prompter.dialogs.enqueue(iterations(100));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForDone(done));
    ASSERT_NE(nullptr, window->dataMgr()->correction());
    EXPECT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());

    exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tag_life_correction_estimates "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const int tagLife = scalar("SELECT id FROM tag_life_datasets").toInt();
    ASSERT_TRUE(chooseCurve(tagLife, Weibull2Curve)) << output().toStdString();
    exec("DROP TRIGGER temp.refuse");
    const QStringList lines = output().split(QLatin1Char('\n'));
    EXPECT_EQ(notEmptied, lines.value(lines.lastIndexOf(QStringLiteral("Updating...")) - 1))
        << output().toStdString();
    EXPECT_EQ(2, count(notStored));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_EQ(DataMgr::StoredCorrections, window->dataMgr()->dirtyFlags());
    EXPECT_EQ(QStringLiteral("Nonparametric"),
              scalar("SELECT survival_curve FROM tag_life_datasets").toString());
    EXPECT_FALSE(window->navItem(SorelWindow::ComputeNav)->isEnabled());

    done = count(QStringLiteral("Done."));
    window->updateData(DataMgr::EstimationDependencies, true);
    ASSERT_TRUE(waitForDone(done));
    ASSERT_NE(nullptr, window->dataMgr()->correction()) << output().toStdString();
    EXPECT_EQ(QStringLiteral("Weibull2"),
              scalar("SELECT survival_curve FROM tag_life_datasets").toString());
    EXPECT_EQ(0, window->dataMgr()->dirtyFlags());
}

// After a canceled full-variance run the next one's dialog does not show "Canceling...": it
// shows the bootstrap's own status from the start.
TEST_F(RunControlTest, AFullVarianceRunNeverShowsTheLabelOfTheRunBefore)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    ASSERT_TRUE(openPairedStudy());
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->estimate();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete.")));
    {
        HeldDataMgrRuns gate(window->dataMgr(), DataMgr::VarianceBootstrap);
        prompter.dialogs.enqueue(iterations(100));
        window->estimateFullVariance();
        ASSERT_TRUE(gate.waitUntilReached());
        emit window->progressDialog()->canceled();
        EXPECT_EQ(QStringLiteral("Canceling..."), window->progressDialog()->labelText());
        gate.open();
        // The reports' refresh after the canceled run ends too, so that the next start is not
        // kept behind it.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !window->runControl()->isRunPending() && !window->reportWindows()->isBusy();
            },
            60000));
    }
    HeldDataMgrRuns gate(window->dataMgr(), DataMgr::VarianceBootstrap);
    prompter.dialogs.enqueue(iterations(100));
    window->estimateFullVariance();
    EXPECT_EQ(QStringLiteral("Bootstrapping variance..."), window->progressDialog()->labelText());
    ASSERT_TRUE(gate.waitUntilReached());
    EXPECT_EQ(QStringLiteral("Bootstrapping variance..."), window->progressDialog()->labelText());
    gate.open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->runControl()->isRunPending(); }, 60000));
}

// The tree's context menu goes through the prompter: "delete" on a tag-life dataset item
// deletes it, closes the tag-life panel and drops its plots from the window data; other items
// offer nothing. A reset drops the mixing plot too.
TEST_F(RunControlTest, DeletingATagLifeDatasetFromTheTreeMenuDropsItsPanelAndPlots)
{
    createWindow(PairedReleaseStudy);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("loaders/tl_values.csv")));
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    window->navItem(SorelWindow::FitTagLifeNav)->trigger();
    window->navItem(SorelWindow::ViewMixingNav)->trigger();
    ASSERT_NE(nullptr, window->subWindow(SorelWindow::TagLifeWindow));
    for (int plot :
         {MixingPlotKind, TagLifeDataPlotKind, TagLifeByDetPlotKind, TagLifeByRelPlotKind})
        ASSERT_NE(nullptr, window->windowData(plot)) << plot;

    const auto rightClick = [this](zor::NavPanelItem* item) {
        const QModelIndex index = window->navModel()->indexOf(item);
        emit window->navView()->customContextMenuRequested(
            window->navView()->visualRect(index).center());
    };
    const auto menus = [this] {
        int shown = 0;
        for (const auto& asked : prompter.asked)
            shown += asked.kind == QLatin1String("menu") ? 1 : 0;
        return shown;
    };
    zor::NavPanelItem* parent = window->navItem(SorelWindow::LoadTagLifeNav);
    rightClick(parent);
    EXPECT_EQ(0, menus());
    ASSERT_EQ(1, parent->childCount());

    const int done = count(QStringLiteral("Done."));
    prompter.menuEntries.enqueue(QStringLiteral("delete"));
    rightClick(parent->child(0));
    ASSERT_EQ(1, menus());
    EXPECT_EQ(QStringLiteral("menu"), prompter.asked.last().kind);
    EXPECT_EQ(QStringLiteral("delete"), prompter.asked.last().text);
    ASSERT_TRUE(waitForDone(done));
    EXPECT_EQ(0, rowCount("tag_life_datasets"));
    EXPECT_EQ(0, window->navItem(SorelWindow::LoadTagLifeNav)->childCount());
    EXPECT_EQ(nullptr, window->subWindow(SorelWindow::TagLifeWindow));
    for (int plot : {TagLifeDataPlotKind, TagLifeByDetPlotKind, TagLifeByRelPlotKind})
        EXPECT_EQ(nullptr, window->windowData(plot)) << plot;
    EXPECT_NE(nullptr, window->windowData(MixingPlotKind));
    EXPECT_TRUE(prompter.messages().isEmpty());

    prompter.buttons.enqueue(QMessageBox::Ok);
    window->onResetData();
    EXPECT_EQ(nullptr, window->windowData(MixingPlotKind));
}

// An update, a change slot and "Compute" asked for while an update run is held return at once:
// each is kept whole and runs after the run, one after another, with its own texts in order.
// Closing is refused while they wait.
TEST_F(RunControlTest, ActionsAskedDuringARunReturnAtOnceAndRunAfterItInOrder)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    ASSERT_TRUE(openPairedStudy());
    const int lines = output().split(QLatin1Char('\n')).size();
    const int done = count(QStringLiteral("Done."));
    const int updating = count(QStringLiteral("Updating..."));
    {
        HeldDataMgrRuns gate(window->dataMgr(), DataMgr::DatasetDependencies);
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        ASSERT_TRUE(gate.waitUntilReached());
        FailsafeOpener failsafe([&gate] { gate.open(); });
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        window->onActiveSitesChanged();
        window->estimate();
        EXPECT_FALSE(failsafe.stop()) << "the GUI thread waited for the held run";
        EXPECT_TRUE(window->dataMgr()->isRunning());
        // Only the held run has begun.
        EXPECT_EQ(updating + 1, count(QStringLiteral("Updating...")));
        EXPECT_EQ(done, count(QStringLiteral("Done.")));
        EXPECT_FALSE(output().contains(QStringLiteral("Estimating parameters...")));
        EXPECT_FALSE(window->close());
        EXPECT_EQ(1, prompter.messages().count(
                         QStringLiteral("Can't exit while processes are active. Please wait "
                                        "until updates are complete.")));
        // The gate holds every run at the stage: one pass for the held run and each kept one.
        for (int run = 0; run < 3; ++run)
            gate.open();
        prompter.buttons.enqueue(QMessageBox::Ok);
        ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete.")))
            << output().toStdString();
    }
    const QStringList after = output().split(QLatin1Char('\n')).mid(lines - 1);
    const QStringList runs = after.filter(QRegularExpression(
        QStringLiteral("^(Updating\\.\\.\\.|Done\\.|Estimating parameters\\.\\.\\.|"
                       "Estimation complete\\.)$")));
    EXPECT_EQ(QStringList({"Updating...", "Done.", "Updating...", "Done.", "Updating...", "Done.",
                           "Estimating parameters...", "Estimation complete."}),
              runs)
        << output().toStdString();
    EXPECT_EQ(done + 3, count(QStringLiteral("Done.")));
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
}

// A Cancel while a start waits for the run before drops the start: it ends as that run's
// cancellation and never runs.
TEST_F(RunControlTest, ACancelDropsAStartThatWaitsForTheRunBefore)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    ASSERT_TRUE(openPairedStudy());
    const int done = count(QStringLiteral("Done."));
    {
        HeldDataMgrRuns gate(window->dataMgr(), DataMgr::DatasetDependencies);
        window->updateData(DataMgr::DatasetAndCorrectionStages, false);
        ASSERT_TRUE(gate.waitUntilReached());
        FailsafeOpener failsafe([&gate] { gate.open(); });
        window->estimate();
        EXPECT_FALSE(failsafe.stop()) << "the GUI thread waited for the held run";
        emit window->progressDialog()->canceled();
        EXPECT_TRUE(output().contains(QStringLiteral("Estimation canceled.")));
        gate.open();
        ASSERT_TRUE(waitForDone(done));
    }
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Update canceled!")));
    EXPECT_FALSE(output().contains(QStringLiteral("Estimating parameters...")));
    EXPECT_EQ(nullptr, window->dataMgr()->modeledEstimates());
    EXPECT_TRUE(window->close());
}

// A Clear Data whose removal of current_datset the study database refuses leaves the setting
// naming the deleted dataset; the window still has no dataset: an update has nothing to check
// and the dataset's navigation items stay off.
TEST_F(RunControlTest, AResetWhoseDatasetSettingStaysLeavesNoDatasetCurrent)
{
    ASSERT_TRUE(openPairedStudy());
    const int dataset = settings()->value(CurrentDatsetKey).toInt();
    ASSERT_NE(-1, dataset);
    exec("CREATE TRIGGER keep BEFORE DELETE ON settings WHEN OLD.key = 'current_datset' "
         "BEGIN SELECT RAISE(ABORT, 'database is full'); END");
    window->reset(false);
    exec("DROP TRIGGER keep");
    ASSERT_EQ(dataset, settings()->value(CurrentDatsetKey).toInt());

    EXPECT_EQ(-1, window->currentDataset());
    EXPECT_FALSE(window->navItem(SorelWindow::SelectSitesNav)->isEnabled());
    const int done = count(QStringLiteral("Done."));
    window->updateData(DataMgr::DatasetAndCorrectionStages, false);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    EXPECT_FALSE(output().contains(QStringLiteral("Release group definition is incomplete")));
}
