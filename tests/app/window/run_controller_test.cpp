// The run control's decisions behind a host that records what it is asked and a load runner and
// a data manager that only record their starts: who may stop the progress dialog, when a run
// counts as pending, how loads, updates, estimation and bootstrap runs start and end, and the
// starts kept while a worker is busy. No study database is opened here.
#include "RunFakes.h"

#include "../../support/ScriptedPrompter.h"
#include "app/window/RunController.h"
#include "app/window/RunKinds.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "framework/jobs/ThreadRunnable.h"
#include "framework/jobs/ThreadRunner.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <type_traits>

using namespace sorel;
using sorel_test::FakeDataMgrWorker;
using sorel_test::FakeLoadWorker;
using sorel_test::RecordingHost;

namespace {

using Owner = RunController::ProgressOwner;

// The run control takes run types and update flags, never bare numbers.
static_assert(!std::is_invocable_v<decltype(&RunController::loadDataFile), RunController&, int>);
// A plain int does not convert to the types these parameters have, so the check holds at compile
// time: if a signature is loosened to take bare numbers, the build breaks here before a test can
// run.
static_assert(
    !std::is_invocable_v<decltype(&RunController::updateData), RunController&, int, bool>);
static_assert(
    !std::is_invocable_v<decltype(&RunController::startDataMgr), RunController&, int, int>);

// A prompter that also records the folder each file dialog opened in.
class FolderPrompter : public sorel_test::ScriptedPrompter {
public:
    // Notes the folder before the scripted answer is taken, so there is one entry for each dialog
    // in the order they opened, whatever the answer was.
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        folders << dir;
        return ScriptedPrompter::openFileName(parent, caption, dir, filter);
    }
    // Grows for as long as the prompter lives and is not emptied between the cases of a test, so a
    // test that loops over cases must look at the last entries only.
    QStringList folders;
};

// A report run that does nothing: only its end matters.
class NoJob : public zor::ThreadRunnable {
public:
    using ThreadRunnable::ThreadRunnable;
    // Returning at once lets the runner's thread finish by itself, which is the event the waiting
    // start depends on.
    void run() override {}
};

// The runs' "done" flags are the study's settings; without a study they are kept in the per-user
// store here, so that a run's end reads what it, or the bootstrap's job, stored.
void keepDoneFlags()
{
    // The settings object is shared by the whole test process, so a flag stored in one case is
    // still there in the next. Both flags default to false, and a test that needs a certain value
    // at its start has to set it.
    SorelSettings* settings = SorelSettings::instance();
    settings->registerSetting(IsEstimateActiveKey, QStringLiteral("is_estimate_active"), false);
    settings->registerSetting(IsBootstrapActiveKey, QStringLiteral("is_bootstrap_active"), false);
}

// A controller on fakes.
struct Controls {
    // The controller gets the addresses of the fakes and of the report runner. It works on the
    // same objects a test inspects and alters through this struct.
    Controls() : control(&loads, &dataMgr, &reportRunner, &host) {}

    // The actions the controller posted after a worker's end (the run queue's resume) run now.
    static void runPosted() { QCoreApplication::sendPostedEvents(); }

    // What the host is asked from the data manager's end of its run on.
    QStringList callsAtTheDataManagersEnd()
    {
        // Drops what the start recorded, so the returned list holds the end handling alone. The
        // handling runs inside finish(), which is why the list can be read right after it without
        // an event loop.
        host.calls.clear();
        dataMgr.finish();
        return host.calls;
    }

    // The order of these members matters. The control is declared last, so it is built after the
    // workers and the host it points to and destroyed before them; moving it up would leave it
    // with pointers to objects already gone.
    RecordingHost host;
    FakeLoadWorker loads;
    FakeDataMgrWorker dataMgr;
    zor::ThreadRunner reportRunner;
    RunController control;
};

// Goes through the four pairs of owner and stopper. A stop counts only when both are the same
// owner; from the other one it must leave the dialog up and the run pending.
TEST(RunControllerTest, OnlyTheRunThatShowedTheProgressStopsIt)
{
    struct Case {
        Owner shownBy;
        Owner stoppedBy;
        bool stops;
    };
    const Case cases[] = {{Owner::LoadRunner, Owner::LoadRunner, true},
                          {Owner::LoadRunner, Owner::DataManager, false},
                          {Owner::DataManager, Owner::DataManager, true},
                          {Owner::DataManager, Owner::LoadRunner, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.shownBy) << " " << int(c.stoppedBy));
        // A fresh controller for each case, because a refused stop leaves its run pending and
        // would spoil the next pair.
        Controls run;
        run.control.showProgress(c.shownBy, QStringLiteral("Updating..."), true);
        EXPECT_TRUE(run.control.isRunPending());
        run.control.stopProgress(c.stoppedBy);
        EXPECT_EQ(c.stops, run.host.calls.contains(QStringLiteral("stop")));
        // Pending is the exact opposite of stopped: a load's progress that the data manager tries
        // to stop gives no "stop" call and stays pending, while the load runner's own stop clears
        // both.
        EXPECT_EQ(!c.stops, run.control.isRunPending());
        // The last figure is the third argument of showProgress printed as a number, so true gives
        // "show Updating... 1". The load tests expect 0 in that place.
        EXPECT_EQ(QStringLiteral("show Updating... 1"), run.host.calls.first());
    }
}

// Claiming the progress makes a run pending without showing anything, so the first note is ignored
// and the run type stays empty. Once the claim is released the same call sets Report. The host
// hears nothing of either step.
TEST(RunControllerTest, AReportRunIsNotedOnlyWhileNoRunIsPending)
{
    Controls run;
    run.control.claimProgress(Owner::DataManager);
    run.control.noteReportRun();
    EXPECT_FALSE(run.control.runType());
    run.control.releaseProgress();
    run.control.noteReportRun();
    EXPECT_EQ(RunType::Report, run.control.runType());
    EXPECT_TRUE(run.host.calls.isEmpty());
}

// A file the loads choose: the file dialog's answer must exist to be opened.
class LoadFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp keeps the test body from running, so no load is tried with a
        // path that could not be made.
        ASSERT_TRUE(folder_.isValid());
        path_ = QDir(folder_.path()).filePath(QStringLiteral("study.csv"));
        QFile file(path_);
        // Opening for writing creates the file, and the QFile closes it when SetUp returns. It
        // stays empty, which is enough because the fake load runner only records its starts.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Asks for a load of the kind and answers its file dialog with the file.
    void startLoad(Controls& run, RunType kind)
    {
        // The answer is queued before the call, since a load that can start at once opens its
        // dialog inside loadDataFile and needs the answer by then.
        prompter_.files.enqueue(path_);
        run.control.loadDataFile(kind);
    }

    // Removes the folder and the file in it when the fixture is destroyed, after the controllers
    // that the test bodies create.
    QTemporaryDir folder_;
    QString path_;
    FolderPrompter prompter_;
};

// Each kind is loaded twice, once with only its second folder set and once with both. The tag life
// load uses the same two settings as the other kinds but in the opposite order.
TEST_F(LoadFileTest, ALoadOfEachKindShowsItsLabelOpensInItsFoldersAndKeepsItsFile)
{
    struct Case {
        RunType kind;
        const char* label;
        int firstFolder;
        int secondFolder;
    };
    const Case cases[] = {
        {RunType::AttributeGroupLoad, "Loading attribute grouping file...", PrevFileKey,
         PrevTagLifeFileKey},
        {RunType::CaptureHistoryLoad, "Loading data file...", PrevFileKey, PrevTagLifeFileKey},
        {RunType::TagLifeLoad, "Loading tag life data...", PrevTagLifeFileKey, PrevFileKey},
    };
    SorelSettings* settings = SorelSettings::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // The first folder when it is set, else the second; the chosen file goes to the first.
        settings->setValue(c.secondFolder, QStringLiteral("/second"));
        // Has to be emptied for every case: the settings outlive the case, and a load stores its
        // chosen path under this key, so the fallback to the second folder would otherwise not be
        // reached.
        settings->setValue(c.firstFolder, QString());
        Controls run;
        startLoad(run, c.kind);
        // That load's run is over; the next starts at once.
        run.loads.running = false;
        // Both settings are now filled, so this second load shows that the first folder wins over
        // the second and not merely that it is used when alone.
        settings->setValue(c.secondFolder, QStringLiteral("/second"));
        settings->setValue(c.firstFolder, QStringLiteral("/first"));
        startLoad(run, c.kind);
        // The prompter serves all the cases, so only its last two entries belong to this one. In
        // the third case it holds six folders and mid(4) gives that case's pair.
        EXPECT_EQ(QStringList({QStringLiteral("/second"), QStringLiteral("/first")}),
                  prompter_.folders.mid(prompter_.folders.size() - 2));
        // The chosen file's full path replaces "/first", while the second setting keeps its value.
        // A load therefore changes only the setting it looks at first.
        EXPECT_EQ(path_, settings->stringValue(c.firstFolder));
        EXPECT_EQ(QStringLiteral("/second"), settings->stringValue(c.secondFolder));

        const QString label = QString::fromLatin1(c.label);
        const QStringList expected = {QStringLiteral("actions 0"), QStringLiteral("sub-windows 0"),
                                      QStringLiteral("show ") + label + QStringLiteral(" 0"),
                                      QStringLiteral("label ") + label};
        // Only the first four calls are compared, as the second load adds its own after them. The
        // window is switched off before the progress appears, and the label comes last.
        EXPECT_EQ(expected, run.host.calls.mid(0, 4));
        ASSERT_EQ(2u, run.loads.loads.size());
        EXPECT_EQ(c.kind, run.loads.loads[0].runType);
        // The name is the file's base name: "study.csv" is handed over as "study", next to its
        // full path.
        EXPECT_EQ(QStringLiteral("study"), run.loads.loads[0].file.name);
        EXPECT_EQ(path_, run.loads.loads[0].file.path);
        // Design and dataset have different numbers, so handing them over in the wrong order would
        // show up here.
        EXPECT_EQ(1, run.loads.loads[0].file.design);
        EXPECT_EQ(2, run.loads.loads[0].file.dataset);
        EXPECT_EQ(c.kind, run.control.runType());
    }
}

// Covers a run type that is not a load. The file dialog still opens and gets an answer, but
// nothing reaches the load runner.
TEST_F(LoadFileTest, AnyOtherRunTypeAsksForAFileAndStartsNoLoad)
{
    Controls run;
    startLoad(run, RunType::Estimation);
    EXPECT_TRUE(run.loads.loads.empty());
    // What was switched off is switched on again within the same call, since no run follows whose
    // end could do it. Without the last two calls the window would stay disabled.
    EXPECT_EQ(QStringList({QStringLiteral("actions 0"), QStringLiteral("sub-windows 0"),
                           QStringLiteral("actions 1"), QStringLiteral("sub-windows 1")}),
              run.host.calls);
    // The one dialog opens with an empty folder, because no folder setting belongs to this run
    // type.
    EXPECT_EQ(QStringList({QString()}), prompter_.folders);
}

// Whether the load committed decides how it ends, not which of the two slots is called. A
// committed load is reported as loaded even after onRunTerminated, and an uncommitted one as
// failed even after onRunComplete.
TEST_F(LoadFileTest, ALoadEndsByItsCommitWhicheverSignalItsRunnerEndedWith)
{
    struct Case {
        RunType kind;
        bool committed;
        const char* kept; // the loader's kept error
        bool completedSignal;
        QStringList calls; // after the start
    };
    // Builds the calls of a load that did not commit, where one message goes out both as an error
    // line and as a critical box. For example, ended("Bad time", "Load canceled.") gives stop, err
    // Bad time, critical Bad time, out Load canceled. and finish.
    const auto ended = [](const char* message, const char* out) {
        return QStringList({QStringLiteral("stop"), QStringLiteral("err ") + message,
                            QStringLiteral("critical ") + message, QStringLiteral("out ") + out,
                            QStringLiteral("finish")});
    };
    // The second row commits with the error "late" still kept, and that error must not be shown.
    // Where nothing was committed and no error was kept, the message falls back to "Data load
    // canceled."; the closing line is special only for attribute groups.
    const Case cases[] = {
        {RunType::CaptureHistoryLoad, true, "", true, {"stop", "data loaded"}},
        {RunType::CaptureHistoryLoad, true, "late", false, {"stop", "data loaded"}},
        {RunType::AttributeGroupLoad, true, "", true, {"stop", "groups loaded"}},
        {RunType::TagLifeLoad, true, "", false, {"stop", "tag life loaded"}},
        {RunType::CaptureHistoryLoad, false, "Line 3 is short", true,
         ended("Line 3 is short", "Load canceled.")},
        {RunType::CaptureHistoryLoad, false, "", false,
         ended("Data load canceled.", "Load canceled.")},
        {RunType::AttributeGroupLoad, false, "", false,
         ended("Data load canceled.", "Attribute groups load canceled.")},
        {RunType::TagLifeLoad, false, "Bad time", true, ended("Bad time", "Load canceled.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.kind) << " " << c.committed << " " << c.kept);
        Controls run;
        startLoad(run, c.kind);
        // Set after the start and before finish(), because the end handling reads the commit flag
        // and the kept error from the load runner.
        run.loads.end = {c.committed, QString::fromUtf8(c.kept)};
        run.host.calls.clear();
        run.loads.finish();
        if (c.completedSignal)
            run.control.onRunComplete();
        else
            run.control.onRunTerminated();
        EXPECT_EQ(c.calls, run.host.calls);
        // One join for each run, whichever slot handled the end.
        EXPECT_EQ(1, run.loads.joins);
    }
}

// Only the worker that is running gets the request: the started load is asked to stop and the idle
// data manager is left alone.
TEST_F(LoadFileTest, ACancelAsksTheRunningLoadToStop)
{
    Controls run;
    startLoad(run, RunType::TagLifeLoad);
    run.control.cancel([] {});
    EXPECT_TRUE(run.loads.canceled);
    EXPECT_FALSE(run.dataMgr.canceled);
}

TEST_F(LoadFileTest, ALoadAskedForWhileTheLoadRunnerIsBusyStartsAfterIt)
{
    Controls run;
    // Marks the runner busy without a start through the controller, so the load asked for next has
    // to be kept.
    run.loads.running = true;
    prompter_.files.enqueue(path_);
    run.control.loadDataFile(RunType::CaptureHistoryLoad);
    // A kept start must not touch the window yet: nothing is switched off and no progress is
    // shown. Even so isWorking() is true.
    EXPECT_TRUE(run.host.calls.isEmpty());
    EXPECT_TRUE(run.control.isWorking());
    run.loads.finish();
    // The end of the worker only posts the queue's resume, so the kept load begins when the posted
    // events are delivered and not inside finish().
    Controls::runPosted();
    ASSERT_EQ(1u, run.loads.loads.size());
    EXPECT_EQ(RunType::CaptureHistoryLoad, run.loads.loads[0].runType);
    // The progress is the third call, after the two that switch off the actions and the
    // sub-windows. value() yields an empty string if the list is too short, so the check fails
    // cleanly instead of reading past the end.
    EXPECT_EQ(QStringLiteral("show Loading data file... 0"), run.host.calls.value(2));
}

// A start dropped from the queue never showed progress, so its messages come without "stop" or
// "finish". Each kind keeps its own wording and its own channels.
TEST(RunControllerTest, AStartACancelDropsEndsAsItsRunWouldEndCanceled)
{
    struct Case {
        const char* name;
        std::function<void(RunController&)> ask;
        QStringList calls;
    };
    const Case cases[] = {
        {"load",
         [](RunController& c) { c.loadDataFile(RunType::AttributeGroupLoad); },
         {"err Data load canceled.", "critical Data load canceled.",
          "out Attribute groups load canceled."}},
        {"update",
         [](RunController& c) { c.updateData(DataMgr::CorrectionStages, false); },
         {"critical Update canceled!"}},
        {"estimation", [](RunController& c) { c.estimate(); }, {"err Estimation canceled."}},
        {"bootstrap",
         [](RunController& c) { c.estimateFullVariance(); },
         {"err Bootstrapping canceled."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls run;
        // Both workers are marked busy so that all four kinds of start are kept, whichever worker
        // they need. The bootstrap is kept before its question is asked, so no dialog answer is
        // prepared.
        run.loads.running = true;
        run.dataMgr.running = true;
        c.ask(run.control);
        EXPECT_TRUE(run.control.runQueue()->holdsStart());
        // The cancel empties the queue and reports the dropped start in one go. The checks after
        // it make sure that no worker received a start.
        run.control.cancel([] {});
        EXPECT_EQ(c.calls, run.host.calls);
        EXPECT_FALSE(run.control.runQueue()->holdsStart());
        EXPECT_TRUE(run.dataMgr.starts.empty());
        EXPECT_TRUE(run.loads.loads.empty());
    }
}

// Follows an update with nothing in its way: complete groups and assigned curves. All the
// requested stages go into the flags, none is held back, and the curves are handed over.
TEST(RunControllerTest, AnUpdateRunsThePlannedStagesAndEndsWithItsResults)
{
    Controls run;
    run.control.updateData(DataMgr::DatasetAndCorrectionStages, false);
    ASSERT_EQ(1u, run.dataMgr.starts.size());
    EXPECT_EQ(DataMgr::DatasetAndCorrectionStages, run.dataMgr.starts[0].flags);
    EXPECT_EQ(0, run.dataMgr.starts[0].heldBack);
    EXPECT_EQ(QList<bool>({true}), run.dataMgr.handOvers);
    // The window is switched off and the progress shown before the host is asked to rebuild.
    EXPECT_EQ(QStringList({"actions 0", "sub-windows 0", "out Updating...", "show Updating... 1",
                           "rebuild"}),
              run.host.calls);
    // The progress stops before the results are announced, and "Done." is written last.
    EXPECT_EQ(QStringList({"stop", "updated", "finish", "out Done."}),
              run.callsAtTheDataManagersEnd());
}

TEST(RunControllerTest, AnUpdateWithoutCurvesLeavesTheCorrectionOut)
{
    Controls run;
    run.host.curvesAssigned = false;
    run.control.updateData(DataMgr::CorrectionStages, true);
    EXPECT_EQ(QList<int>({DataMgr::CorrectionStages}), run.dataMgr.clears);
    ASSERT_EQ(1u, run.dataMgr.starts.size());
    // The start still takes place, but the correction moves from the flags to the held-back
    // stages: the flags become 0 and heldBack carries CorrectionStages. As the stage does not run,
    // no curves are handed over either.
    EXPECT_EQ(0, run.dataMgr.starts[0].flags);
    EXPECT_EQ(DataMgr::CorrectionStages, run.dataMgr.starts[0].heldBack);
    EXPECT_EQ(QList<bool>({false}), run.dataMgr.handOvers);
    run.host.calls.clear();
    run.dataMgr.finish();
    // The second call at the end, right after "stop", tells the user why the correction is absent.
    EXPECT_EQ(QStringLiteral("err No tag life correction was built: a tag life dataset used by "
                             "the dataset's bins has no tag life curve assigned."),
              run.host.calls.value(1));
}

// The missing correction is explained between "stop" and "updated", and the update then ends as
// usual. A cancel gives the critical message in that place and no reason, yet the results are
// still refreshed and the run finished.
TEST(RunControllerTest, AnUpdateEndsSayingWhyItBuiltNoCorrectionOrThatItWasCanceled)
{
    using Gap = DataMgr::CorrectionGap;
    struct Case {
        Gap gap;
        int tagLifeDatasets;
        bool canceled;
        QStringList calls;
    };
    const QString none = QStringLiteral("err No tag life correction was built: ");
    // The first two rows share the gap NoCurves and differ only in the number of tag life
    // datasets: 0 means that no data is loaded, 2 that data exists but no curve could be fit to
    // it.
    const Case cases[] = {
        {Gap::NoCurves,
         0,
         false,
         {"stop", none + "no tag life data is loaded.", "updated", "finish", "out Done."}},
        {Gap::NoCurves,
         2,
         false,
         {"stop", none + "no tag life curve could be fit to the tag life data.", "updated",
          "finish", "out Done."}},
        {Gap::NoBins,
         1,
         false,
         {"stop", none + "the dataset has no bins.", "updated", "finish", "out Done."}},
        {Gap::Canceled,
         1,
         true,
         {"stop", "critical Update canceled!", "updated", "finish", "out Done."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.gap));
        Controls run;
        run.host.tagLifeDatasets = c.tagLifeDatasets;
        run.control.updateData(DataMgr::CorrectionStages, true);
        // Set after the start, as the data manager would know it only at the end of its run, which
        // is when the controller reads it.
        run.dataMgr.gap = c.gap;
        run.dataMgr.canceled = c.canceled;
        EXPECT_EQ(c.calls, run.callsAtTheDataManagersEnd());
    }
}

// The correction's stage gets the applied curves whenever it runs in a start, also on a flag a
// cancelled run left marked; a start that holds the stage back hands nothing over, whatever the
// data manager still has marked, and one that only fits keeps the correction it has.
TEST(RunControllerTest, TheCurvesAreHandedOverExactlyWhenTheCorrectionsStageRuns)
{
    struct Case {
        const char* name;
        int dirty;           // the data manager's marks before the start
        bool curvesAssigned; // every tag-life dataset of the bins has a curve
        bool estimatesExist; // stored correction estimates
        std::function<void(RunController&)> ask;
        bool handOver;
    };
    const auto estimate = [](RunController& c) { c.estimate(); };
    const auto update = [](RunController& c) {
        c.updateData(DataMgr::DatasetAndCorrectionStages, false);
    };
    const auto forcedUpdate = [](RunController& c) {
        c.updateData(DataMgr::CorrectionStages, true);
    };
    // The marks and the request count together. With nothing marked an estimation runs no
    // correction and hands nothing over, while an update asks for that stage itself and does.
    // Missing curves or missing stored estimates hold the stage back, even where a mark is left.
    const Case cases[] = {
        {"estimation, stage left marked", DataMgr::EstimationDependencies, true, true, estimate,
         true},
        {"estimation, nothing marked", 0, true, true, estimate, false},
        {"update", 0, true, true, update, true},
        {"update without curves, stage left marked", DataMgr::CorrectionStages, false, true,
         forcedUpdate, false},
        {"update without stored estimates, stage left marked", DataMgr::EstimationDependencies,
         true, false, update, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls run;
        // The marks and the host's answers must be in place before the request, because the
        // decision is made while the run is being started.
        run.dataMgr.dirty = c.dirty;
        run.host.curvesAssigned = c.curvesAssigned;
        run.host.estimatesExist = c.estimatesExist;
        c.ask(run.control);
        ASSERT_EQ(1u, run.dataMgr.starts.size());
        EXPECT_EQ(QList<bool>({c.handOver}), run.dataMgr.handOvers);
    }
}

// The load runner's kept error is emptied before every data-manager start: a run that fails
// without an error of its own says that it built nothing, never an earlier load's error.
TEST(RunControllerTest, ARunThatFailsWithoutAnErrorOfItsOwnShowsNoEarlierLoadsError)
{
    struct Case {
        const char* name;
        std::function<void(RunController&)> ask;
        QString failed;
    };
    sorel_test::ScriptedPrompter prompter;
    const Case cases[] = {
        {"estimation", [](RunController& c) { c.estimate(); },
         "err Estimation failed: no modeled estimates were built."},
        {"bootstrap",
         [&prompter](RunController& c) {
             // Answers the bootstrap's question as accepted without a user; a question without an
             // answer would keep the run from starting.
             prompter.dialogs.enqueue([](QDialog*) { return int(QDialog::Accepted); });
             c.estimateFullVariance();
         },
         "err Bootstrapping failed: the bootstrap did not complete its iterations."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Controls run;
        run.loads.error = QStringLiteral("Line 3 is short");
        c.ask(run.control);
        ASSERT_EQ(1u, run.dataMgr.starts.size());
        EXPECT_EQ(QStringList({"stop", c.failed, "finish"}), run.callsAtTheDataManagersEnd());
    }
}

TEST(RunControllerTest, AnUpdateOfIncompleteReleaseGroupsDoesNotStart)
{
    Controls run;
    run.host.groupsComplete = false;
    run.control.updateData(DataMgr::CorrectionStages, false);
    EXPECT_TRUE(run.dataMgr.starts.empty());
    // The groups are checked before any progress is shown, so there is no "show" and no "stop".
    // The two calls after the error leave the window enabled.
    EXPECT_EQ(QStringList({"err Release group definition is incomplete or invalid.", "actions 1",
                           "sub-windows 1"}),
              run.host.calls);
}

// Whether estimates were built is looked at first, then the cancel, then the error. An error of
// the run's own is put into the failure text, and without one a fixed reason is used.
TEST(RunControllerTest, AnEstimationReportsItsCompletionOnlyWhenItBuiltItsEstimates)
{
    struct Case {
        bool canceled;
        bool modeled;
        const char* error;
        QStringList calls;
    };
    const Case cases[] = {
        {false,
         true,
         "",
         {"stop", "estimated 0", "info Estimation complete.", "out Estimation complete.",
          "finish"}},
        {false,
         false,
         "Singular Hessian",
         {"stop", "err Estimation failed: Singular Hessian", "finish"}},
        {false,
         false,
         "",
         {"stop", "err Estimation failed: no modeled estimates were built.", "finish"}},
        // A fit that finished before a stage the cancel stopped counts as finished.
        {true,
         true,
         "",
         {"stop", "estimated 0", "info Estimation complete.", "out Estimation complete.",
          "finish"}},
        {true, false, "", {"stop", "err Estimation canceled.", "finish"}},
    };
    keepDoneFlags();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canceled << " " << c.modeled << " " << c.error);
        Controls run;
        run.control.estimate();
        EXPECT_EQ(RunType::Estimation, run.control.runType());
        EXPECT_EQ(QList<int>({DataMgr::ModeledEstimation}), run.dataMgr.updates);
        ASSERT_EQ(1u, run.dataMgr.starts.size());
        // An estimation shows its progress before it switches the window off, the reverse of an
        // update's order.
        EXPECT_EQ(QStringList({"show Estimating... 1", "out Estimating parameters...", "actions 0",
                               "sub-windows 0"}),
                  run.host.calls);
        run.dataMgr.canceled = c.canceled;
        run.dataMgr.modeled = c.modeled;
        // Set after the start, since a start empties the kept error. It stands for an error of
        // this run, unlike one left by a load.
        run.loads.error = QString::fromUtf8(c.error);
        EXPECT_EQ(c.calls, run.callsAtTheDataManagersEnd());
        // Counts 1 for a run that was not canceled, even when its fit failed, and 0 after a
        // cancel, even when the fit had been built.
        EXPECT_EQ(c.canceled ? 0 : 1, run.dataMgr.modeledUpdates);
        // The stored flag follows the result in both directions. The first case leaves it true, so
        // the failed second case passes only if the run also brings it back to false.
        EXPECT_EQ(c.modeled, SorelSettings::instance()->value(IsEstimateActiveKey).toBool());
        EXPECT_FALSE(run.control.isRunPending());
    }
}

// Here the progress is already up when the roles turn out to be incomplete, so it has to be
// stopped before the message; an update refuses earlier and has nothing to stop.
TEST(RunControllerTest, AnEstimationWithoutReleaseRolesDoesNotStart)
{
    Controls run;
    run.host.groupsComplete = false;
    run.control.estimate();
    EXPECT_TRUE(run.dataMgr.starts.empty());
    EXPECT_EQ(
        QStringList({"show Estimating... 1", "stop", "critical Roles are not completely defined.",
                     "err Roles are not completely defined."}),
        run.host.calls);
}

// Completion needs two things: all the iterations done and the job's flag stored. The second case
// has the first without the second and must end as a failure, not as complete.
TEST(RunControllerTest, ABootstrapReportsItsCompletionOnlyWhenItRanEveryIterationAndStoredIt)
{
    struct Case {
        bool canceled;
        bool completed;
        bool stored; // the job's flag, stored with its count of iterations used
        QStringList calls;
    };
    const Case cases[] = {
        {false, true, true, {"stop", "estimated 1", "info Bootstrapping complete.", "finish"}},
        {false,
         true,
         false,
         {"stop", "err Bootstrapping failed: its completion could not be stored.", "finish"}},
        {false,
         false,
         false,
         {"stop", "err Bootstrapping failed: the bootstrap did not complete its iterations.",
          "finish"}},
        {true, false, false, {"stop", "err Bootstrapping canceled.", "finish"}},
    };
    keepDoneFlags();
    SorelSettings* settings = SorelSettings::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canceled << " " << c.completed << " " << c.stored);
        sorel_test::ScriptedPrompter prompter;
        prompter.dialogs.enqueue([](QDialog*) { return int(QDialog::Accepted); });
        Controls run;
        // Cleared for each case because the first one leaves the shared flag true.
        settings->setValue(IsBootstrapActiveKey, false);
        run.control.estimateFullVariance();
        EXPECT_EQ(RunType::Bootstrap, run.control.runType());
        EXPECT_EQ(QList<int>({DataMgr::VarianceBootstrap}), run.dataMgr.updates);
        ASSERT_EQ(1u, run.dataMgr.starts.size());
        // Unlike an estimation, the bootstrap has no "show" call at its start; only the label is
        // set, to the job's own first status text.
        EXPECT_EQ(QStringList({"actions 0", "sub-windows 0",
                               "label " + VarianceBootstrapper::startStatus()}),
                  run.host.calls);
        run.dataMgr.canceled = c.canceled;
        run.dataMgr.bootstrapped = c.completed;
        // Plays the part of the bootstrap's job, which stores the flag during the run. It must
        // come before the end, where the controller reads it.
        settings->setValue(IsBootstrapActiveKey, c.stored);
        EXPECT_EQ(c.calls, run.callsAtTheDataManagersEnd());
        // The run's end never stores the flag itself.
        EXPECT_EQ(c.stored, settings->value(IsBootstrapActiveKey).toBool());
    }
}

// No answer is queued, so the question counts as dismissed. It is asked before the window is
// switched off, which is why the host hears nothing and no run type is left behind.
TEST(RunControllerTest, ABootstrapWhoseQuestionIsDismissedDoesNotStart)
{
    sorel_test::ScriptedPrompter prompter;
    Controls run;
    run.control.estimateFullVariance();
    EXPECT_TRUE(run.dataMgr.starts.empty());
    EXPECT_TRUE(run.host.calls.isEmpty());
    EXPECT_FALSE(run.control.runType());
}

// The data manager's end starts the reports that wait for it; a start kept besides waits for
// the end of the report run that the run's end handling starts, so that it never begins while
// that handling is still going.
TEST(RunControllerTest, AStartKeptWhileTheDataManagerRunsStartsAfterTheReportRunThatFollows)
{
    Controls run;
    run.dataMgr.running = true;
    run.control.estimate();
    EXPECT_TRUE(run.host.calls.isEmpty());
    EXPECT_TRUE(run.control.isWorking());
    run.dataMgr.finish();
    EXPECT_EQ(1, run.dataMgr.joins);
    Controls::runPosted();
    // The data manager is free and the posted events have been delivered, yet the estimation is
    // still held back, because the report run has not ended.
    EXPECT_TRUE(run.dataMgr.starts.empty());

    // Declared after the controls, so it is destroyed first; the wait for the thread's end makes
    // sure the runner no longer uses it by then.
    NoJob reports(&run.reportRunner);
    run.reportRunner.setRunnable(&reports);
    // The spy has to exist before the thread starts: the job does nothing, and its end could
    // otherwise come before anyone listens.
    QSignalSpy ended(&run.reportRunner, &QThread::finished);
    run.reportRunner.start();
    // Spins an event loop until the signal arrives, for at most 5000 ms, so a runner that never
    // ends fails the test instead of hanging it.
    ASSERT_TRUE(ended.wait(5000));
    Controls::runPosted();
    ASSERT_EQ(1u, run.dataMgr.starts.size());
    EXPECT_EQ(QStringLiteral("show Estimating... 1"), run.host.calls.value(0));
}

TEST(RunControllerTest, ACancelAsksTheRunningDataManagerToStop)
{
    Controls run;
    run.control.updateData(DataMgr::CorrectionStages, false);
    bool alsoCanceled = false;
    // The callback lets the caller cancel something else along with the worker. It is called as
    // well as the data manager's own cancel, not in its place.
    const CancelProgress shown = run.control.cancel([&alsoCanceled] { alsoCanceled = true; });
    EXPECT_TRUE(alsoCanceled);
    EXPECT_TRUE(run.dataMgr.canceled);
    EXPECT_FALSE(run.loads.canceled);
    EXPECT_EQ(QStringLiteral("Canceling..."), shown.label);
    // A percent of -1 means that there is no progress to show, which is the case here as no
    // correction is being built.
    EXPECT_EQ(-1, shown.percent);
}

// A Cancel while the data manager builds the tag-life correction, which goes on to its end,
// shows the correction's percentage; the same percentage of a data manager that no longer runs
// (a run that has just ended) is not shown.
TEST(RunControllerTest, ACancelWhileTheCorrectionIsBuiltShowsItsProgress)
{
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running);
        Controls run;
        run.control.updateData(DataMgr::CorrectionStages, true);
        // Overrides the state the start left, so the second pass has the same 42 percent but a
        // data manager that has already stopped.
        run.dataMgr.running = running;
        run.dataMgr.correctionDone = 42;
        const CancelProgress shown = run.control.cancel([] {});
        EXPECT_EQ(running, run.dataMgr.canceled);
        // The expected label comes from cancelProgress(42) itself, so a change of its wording does
        // not break this test. What is checked is which of the two labels was chosen.
        EXPECT_EQ(running ? cancelProgress(42).label : QStringLiteral("Canceling..."),
                  shown.label);
        EXPECT_EQ(running ? 42 : -1, shown.percent);
    }
}

// The failed clear is passed on as the database's own message in one error line, with no dialog
// and no change to the window.
TEST(RunControllerTest, ResultsThatCannotBeClearedAreAnErrorLine)
{
    Controls run;
    run.dataMgr.clearError = QStringLiteral("database is locked");
    run.control.clearResults(DataMgr::CorrectionStages);
    EXPECT_EQ(QList<int>({DataMgr::CorrectionStages}), run.dataMgr.clears);
    EXPECT_EQ(QStringList({"err database is locked"}), run.host.calls);
}

} // namespace
