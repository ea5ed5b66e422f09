#include "../support/EstimationTest.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/estimates/PairedReleaseCorrectedEstimates.h"
#include "estimation/estimates/SingleReleaseCorrectedEstimates.h"
#include "estimation/estimates/TripleReleaseCorrectedEstimates.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/likelihood/PairedReleaseLikelihood.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/Latch.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <chrono>
#include <type_traits>
#include <vector>

namespace {

using sorel::DataMgr;

// Records the stages a run performs; the statistics stage itself is the real one.
class RecordingDataMgr : public DataMgr {
public:
    using DataMgr::DataMgr;

    std::vector<int> stages;
    bool cancelWhileBuilding = false;
    bool failWhileBuilding = false;

protected:
    void updateDatasetDependencies() override
    {
        stages.push_back(DatasetDependencies);
        DataMgr::updateDatasetDependencies();
    }
    void updateEstimationDependencies() override
    {
        stages.push_back(EstimationDependencies);
        DataMgr::updateEstimationDependencies();
    }
    void estimate() override
    {
        stages.push_back(ModeledEstimation);
        DataMgr::estimate();
    }
    void bootstrapVariance() override
    {
        stages.push_back(VarianceBootstrap);
        DataMgr::bootstrapVariance();
    }
    void createStatistics() override
    {
        DataMgr::createStatistics();
        if (cancelWhileBuilding)
            cancel();
        if (failWhileBuilding)
            throw NR3::NRError("statistics failed");
    }
};

class DataManagerTest : public EstimationTest {
protected:
    void SetUp() override
    {
        EstimationTest::SetUp();
        dataset_ = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
        ASSERT_GT(dataset_, 0);
        manager_.setDataset(dataset_);
    }

    // Starts a run and waits (bounded) until the thread has finished and its queued signals
    // have reached this thread.
    void run(int flags)
    {
        manager_.stages.clear();
        manager_.start(flags);
        ASSERT_TRUE(manager_.wait(60000));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    int dataset_ = -1;
    zor::ThreadRunner runner_;
    RecordingDataMgr manager_{&runner_};
};

TEST_F(DataManagerTest, StatisticsStageBuildsTheDesignsResults)
{
    const struct {
        const char* file;
        int studyType;
        double survival; // of release 0, reach 1, worked out from the fixture
    } designs[] = {{"single_per_tag.csv", sorel::SingleReleaseStudy, 45.0 / 49},
                   {"paired_per_tag.csv", sorel::PairedReleaseStudy, 9.0 / 10},
                   {"triple_per_detection.csv", sorel::TripleReleaseStudy, 27.0 / 26}};
    for (const auto& design : designs) {
        SCOPED_TRACE(design.file);
        const int dataset = loadStudy(QString::fromLatin1(design.file), design.studyType);
        ASSERT_GT(dataset, 0);
        manager_.setDataset(dataset);

        QObject receiver;
        std::vector<QThread*> deliveredOn;
        QObject::connect(&manager_, &DataMgr::datasetDependenciesUpdated, &receiver,
                         [&] { deliveredOn.push_back(QThread::currentThread()); });
        run(DataMgr::DatasetDependencies);

        EXPECT_EQ(design.studyType == sorel::SingleReleaseStudy,
                  manager_.singleStatistics() != nullptr);
        EXPECT_EQ(design.studyType == sorel::PairedReleaseStudy,
                  manager_.pairedStatistics() != nullptr);
        EXPECT_EQ(design.studyType == sorel::TripleReleaseStudy,
                  manager_.tripleStatistics() != nullptr);
        ASSERT_NE(nullptr, manager_.cjsEstimates());
        EXPECT_DOUBLE_EQ(design.survival, manager_.cjsEstimates()->survival(0, 1));
        EXPECT_EQ(0, manager_.dirtyFlags());
        EXPECT_EQ(0, manager_.status());
        EXPECT_EQ(std::vector<int>{DataMgr::DatasetDependencies}, manager_.stages);
        ASSERT_EQ(1u, deliveredOn.size());
        EXPECT_EQ(QCoreApplication::instance()->thread(), deliveredOn.front());
    }
}

// Which stages a run performs for the flags it starts with; every uncanceled run ends with no
// flag set.
TEST_F(DataManagerTest, RunPerformsTheStagesOfItsFlagsInOrder)
{
    const int S = DataMgr::DatasetDependencies, E = DataMgr::EstimationDependencies,
              C = DataMgr::StoredCorrections, M = DataMgr::ModeledEstimation,
              B = DataMgr::VarianceBootstrap;
    const struct {
        int flags;
        std::vector<int> stages;
    } cases[] = {{0, {}},         {S, {S}},     {E, {E}},
                 {C, {}},         {M, {M}},     {B, {B}},
                 {S | M, {S, M}}, {E | C, {E}}, {S | E | C | M | B, {S, E, M, B}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        run(c.flags);
        EXPECT_EQ(c.stages, manager_.stages);
        EXPECT_EQ(0, manager_.dirtyFlags());
    }
}

TEST_F(DataManagerTest, UpdateOnlyMarksTheFlags)
{
    manager_.update(DataMgr::ModeledEstimation);
    manager_.update(DataMgr::DatasetDependencies);
    EXPECT_EQ(DataMgr::ModeledEstimation | DataMgr::DatasetDependencies, manager_.dirtyFlags());
    EXPECT_FALSE(manager_.isRunning());
    run(0);
    EXPECT_EQ(std::vector<int>({DataMgr::DatasetDependencies, DataMgr::ModeledEstimation}),
              manager_.stages);
}

TEST_F(DataManagerTest, RunWithoutFlagsKeepsTheResults)
{
    run(DataMgr::DatasetDependencies);
    const sorel::CjsClosedFormEstimates* estimates = manager_.cjsEstimates();
    ASSERT_NE(nullptr, estimates);
    run(0);
    EXPECT_TRUE(manager_.stages.empty());
    EXPECT_EQ(estimates, manager_.cjsEstimates());
    EXPECT_NE(nullptr, manager_.singleStatistics());
}

// A cancel during the statistics stage leaves no statistics and keeps the flags of the stages
// it did not finish, so the next run repeats them; the later stages still run (the fit polls
// the cancel flag itself), and the bootstrap's flag goes with the run that asked for it.
TEST_F(DataManagerTest, CancelDuringTheStatisticsStage)
{
    const int flags =
        DataMgr::DatasetDependencies | DataMgr::ModeledEstimation | DataMgr::VarianceBootstrap;
    QSignalSpy updated(&manager_, &DataMgr::datasetDependenciesUpdated);
    manager_.cancelWhileBuilding = true;
    run(flags);
    EXPECT_EQ(std::vector<int>({DataMgr::DatasetDependencies, DataMgr::EstimationDependencies,
                                DataMgr::ModeledEstimation, DataMgr::VarianceBootstrap}),
              manager_.stages);
    EXPECT_EQ(nullptr, manager_.singleStatistics());
    EXPECT_EQ(nullptr, manager_.cjsEstimates());
    EXPECT_EQ(DataMgr::DatasetDependencies | DataMgr::ModeledEstimation, manager_.dirtyFlags());
    EXPECT_TRUE(manager_.isCanceled());
    EXPECT_TRUE(runner_.isCanceled());
    EXPECT_EQ(1, updated.count());

    manager_.cancelWhileBuilding = false;
    run(0);
    EXPECT_EQ(std::vector<int>({DataMgr::DatasetDependencies, DataMgr::ModeledEstimation}),
              manager_.stages);
    EXPECT_NE(nullptr, manager_.singleStatistics());
    EXPECT_NE(nullptr, manager_.cjsEstimates());
    EXPECT_EQ(0, manager_.dirtyFlags());
    EXPECT_FALSE(manager_.isCanceled());
}

// A canceled or failed load leaves the runner's cancel flag set, and a canceled run its own;
// the next run must not stop.
TEST_F(DataManagerTest, RunClearsTheRunnersCancelFlag)
{
    manager_.cancelWhileBuilding = true;
    run(DataMgr::DatasetDependencies);
    manager_.cancelWhileBuilding = false;
    EXPECT_TRUE(manager_.isCanceled());
    runner_.setCanceled(true);
    run(DataMgr::DatasetDependencies);
    EXPECT_FALSE(runner_.isCanceled());
    EXPECT_FALSE(manager_.isCanceled());
    EXPECT_NE(nullptr, manager_.cjsEstimates());
}

// A cancel that comes once every stage has returned stops nothing: the run is complete, keeps
// no flag, and a cancel between runs changes nothing either.
TEST_F(DataManagerTest, ACancelAfterTheLastStageChangesNothing)
{
    std::vector<int> hooked;
    manager_.setStageHook([&](int stage) {
        hooked.push_back(stage);
        if (stage == 0)
            manager_.cancel();
    });
    run(DataMgr::DatasetDependencies | DataMgr::ModeledEstimation);
    manager_.setStageHook(nullptr);
    EXPECT_EQ(std::vector<int>({DataMgr::DatasetDependencies, DataMgr::ModeledEstimation, 0}),
              hooked);
    EXPECT_FALSE(manager_.isCanceled());
    EXPECT_EQ(0, manager_.dirtyFlags());
    EXPECT_NE(nullptr, manager_.cjsEstimates());

    runner_.setCanceled(false);
    manager_.cancel();
    EXPECT_FALSE(manager_.isCanceled());
    EXPECT_FALSE(runner_.isCanceled());
}

// The stages held back and the stages reported are update flags, never bare numbers.
static_assert(!std::is_invocable_v<decltype(&DataMgr::start), DataMgr&, int, int>);
static_assert(std::is_invocable_v<decltype(&DataMgr::start), DataMgr&, int, DataMgr::UpdateFlags>);
static_assert(std::is_same_v<DataMgr::UpdateFlags, decltype(std::declval<DataMgr>().dirtyFlags())>);

// Held-back stages do not run, whatever the dirty flags hold, and their flags wait for a start
// that does not hold them back; the other stages run and clear theirs.
TEST_F(DataManagerTest, HeldBackStagesWaitForALaterStart)
{
    const DataMgr::UpdateFlag S = DataMgr::DatasetDependencies, E = DataMgr::EstimationDependencies,
                              C = DataMgr::StoredCorrections, M = DataMgr::ModeledEstimation;
    const struct {
        int dirty;
        int flags;
        DataMgr::UpdateFlags heldBack;
        std::vector<int> stages;
        int left;
    } cases[] = {{E | C, S, E | C, {S}, E | C},
                 {0, S | E | C, E | C, {S}, E | C},
                 {E, S | M, E | C, {S, M}, E},
                 {S, 0, S, {}, S},
                 {E | C, S, {}, {S, E}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dirty " << c.dirty << ", flags " << c.flags
                                        << ", held back " << c.heldBack);
        run(0);
        manager_.update(c.dirty);
        manager_.stages.clear();
        manager_.start(c.flags, c.heldBack);
        ASSERT_TRUE(manager_.wait(60000));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(c.stages, manager_.stages);
        EXPECT_EQ(c.left, manager_.dirtyFlags());
    }
}

// Any other design builds nothing, but the stage still ends: DatasetDependencies goes, so the
// estimation-dependency stage does not run, and the stage's signal is sent.
TEST_F(DataManagerTest, UnknownStudyTypeBuildsNothing)
{
    run(DataMgr::DatasetDependencies);
    ASSERT_NE(nullptr, manager_.cjsEstimates());
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, 7);
    QSignalSpy updated(&manager_, &DataMgr::datasetDependenciesUpdated);
    run(DataMgr::DatasetDependencies);
    EXPECT_EQ(std::vector<int>{DataMgr::DatasetDependencies}, manager_.stages);
    EXPECT_EQ(nullptr, manager_.cjsEstimates());
    EXPECT_EQ(nullptr, manager_.singleStatistics());
    EXPECT_EQ(nullptr, manager_.pairedStatistics());
    EXPECT_EQ(nullptr, manager_.tripleStatistics());
    EXPECT_EQ(1, updated.count());
}

// A failure inside a stage does not end the thread: the stage's results are gone, the status
// marks it, the runner reports its message and the run goes on.
TEST_F(DataManagerTest, FailureInTheStatisticsStageIsReported)
{
    QSignalSpy errors(&runner_, &zor::ThreadRunner::error);
    QSignalSpy updated(&manager_, &DataMgr::datasetDependenciesUpdated);
    manager_.failWhileBuilding = true;
    run(DataMgr::DatasetDependencies | DataMgr::ModeledEstimation);
    EXPECT_EQ(std::vector<int>({DataMgr::DatasetDependencies, DataMgr::EstimationDependencies,
                                DataMgr::ModeledEstimation}),
              manager_.stages);
    EXPECT_EQ(nullptr, manager_.singleStatistics());
    EXPECT_EQ(nullptr, manager_.cjsEstimates());
    EXPECT_TRUE(manager_.status() & DataMgr::NumericalError);
    ASSERT_EQ(1, errors.count());
    EXPECT_EQ(QStringLiteral("statistics failed"), errors.at(0).at(0).toString());
    EXPECT_EQ(0, updated.count());

    manager_.failWhileBuilding = false;
    run(DataMgr::DatasetDependencies);
    EXPECT_EQ(0, manager_.status());
    EXPECT_NE(nullptr, manager_.cjsEstimates());
}

// A read of the dataset's detections that fails part way ends the statistics stage with the
// database's text as its error: nothing is built from the rows read before the failure.
TEST_F(DataManagerTest, AReadThatFailsPartWayEndsTheStatisticsStage)
{
    QSignalSpy errors(&runner_, &zor::ThreadRunner::error);
    QSignalSpy updated(&manager_, &DataMgr::datasetDependenciesUpdated);
    failReadsAtFourthRow("dets", "hist");
    run(DataMgr::DatasetDependencies);
    restoreTable("dets");
    EXPECT_EQ(nullptr, manager_.singleStatistics());
    EXPECT_EQ(nullptr, manager_.cjsEstimates());
    EXPECT_TRUE(manager_.status() & DataMgr::NumericalError);
    ASSERT_EQ(1, errors.count());
    EXPECT_EQ(QStringLiteral("integer overflow"), errors.at(0).at(0).toString());
    EXPECT_EQ(0, updated.count());
}

// What the estimation-dependency stage of the last run lacked when it built no correction.
TEST_F(DataManagerTest, TheCorrectionGapSaysWhatTheCorrectionLacked)
{
    using Gap = DataMgr::CorrectionGap;
    run(DataMgr::DatasetDependencies | DataMgr::EstimationDependencies);
    EXPECT_EQ(Gap::NoCurves, manager_.correctionGap());
    EXPECT_EQ(nullptr, manager_.correction());

    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    run(DataMgr::EstimationDependencies);
    EXPECT_EQ(Gap::None, manager_.correctionGap());
    EXPECT_NE(nullptr, manager_.correction());

    // DatasetDependencies clears the correction; the stage that builds it again finds no
    // statistics.
    manager_.failWhileBuilding = true;
    run(DataMgr::DatasetDependencies | DataMgr::EstimationDependencies);
    manager_.failWhileBuilding = false;
    EXPECT_EQ(Gap::NoStatistics, manager_.correctionGap());
    EXPECT_EQ(nullptr, manager_.correction());

    RecordingDataMgr fresh(&runner_);
    fresh.start(DataMgr::EstimationDependencies);
    ASSERT_TRUE(fresh.wait(60000));
    EXPECT_EQ(Gap::NoStatistics, fresh.correctionGap());

    manager_.cancelWhileBuilding = true;
    run(DataMgr::DatasetDependencies | DataMgr::EstimationDependencies);
    manager_.cancelWhileBuilding = false;
    EXPECT_EQ(Gap::Canceled, manager_.correctionGap());
}

// The study type of the design whose corrected estimates, or likelihood, the data manager holds;
// -1 for none.
int correctedEstimatesDesign(const DataMgr& manager)
{
    const sorel::CorrectedClosedFormEstimates* estimates = manager.correctedEstimates();
    if (dynamic_cast<const sorel::SingleReleaseCorrectedEstimates*>(estimates))
        return sorel::SingleReleaseStudy;
    if (dynamic_cast<const sorel::PairedReleaseCorrectedEstimates*>(estimates))
        return sorel::PairedReleaseStudy;
    if (dynamic_cast<const sorel::TripleReleaseCorrectedEstimates*>(estimates))
        return sorel::TripleReleaseStudy;
    return -1;
}

int likelihoodDesign(const DataMgr& manager)
{
    const sorel::SorelLikelihood* likelihood = manager.likelihood();
    if (dynamic_cast<const sorel::SingleReleaseLikelihood*>(likelihood))
        return sorel::SingleReleaseStudy;
    if (dynamic_cast<const sorel::PairedReleaseLikelihood*>(likelihood))
        return sorel::PairedReleaseStudy;
    if (dynamic_cast<const sorel::TripleReleaseLikelihood*>(likelihood))
        return sorel::TripleReleaseStudy;
    return -1;
}

// The statistics stay those of the design they were built for until that stage runs again,
// whatever study_type says meanwhile. The correction and the corrected estimates are built with
// the study's own design when its statistics exist, else with the first later design whose
// statistics do (a single-release study takes paired or triple ones, a paired one triple ones),
// never with an earlier design's; the likelihood is the study's own design's only.
TEST_F(DataManagerTest, TheCorrectionTakesALaterDesignsStatisticsTheLikelihoodOnlyItsOwn)
{
    using Gap = DataMgr::CorrectionGap;
    const int none = -1;
    const struct {
        const char* file;
        int builtFor;   // the study type of the statistics stage
        int studyType;  // the study type of the later stages
        int corrected;  // the design of the correction and the corrected estimates
        int likelihood; // the design of the likelihood
    } cases[] = {
        {"paired_per_tag.csv", sorel::PairedReleaseStudy, sorel::SingleReleaseStudy,
         sorel::PairedReleaseStudy, none},
        {"triple_per_detection.csv", sorel::TripleReleaseStudy, sorel::SingleReleaseStudy,
         sorel::TripleReleaseStudy, none},
        {"triple_per_detection.csv", sorel::TripleReleaseStudy, sorel::PairedReleaseStudy,
         sorel::TripleReleaseStudy, none},
        {"single_per_tag.csv", sorel::SingleReleaseStudy, sorel::PairedReleaseStudy, none, none},
        {"paired_per_tag.csv", sorel::PairedReleaseStudy, sorel::TripleReleaseStudy, none, none},
        {"paired_per_tag.csv", sorel::PairedReleaseStudy, sorel::PairedReleaseStudy,
         sorel::PairedReleaseStudy, sorel::PairedReleaseStudy},
    };
    // The correction fixed at one needs no tag-life curves.
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.file << ", built for " << c.builtFor << ", study type " << c.studyType);
        const int dataset = loadStudy(QString::fromLatin1(c.file), c.builtFor);
        ASSERT_GT(dataset, 0);
        manager_.setDataset(dataset);
        run(DataMgr::DatasetDependencies);
        ASSERT_NE(nullptr, manager_.cjsEstimates());

        SorelSettings::instance()->setValue(sorel::StudyTypeKey, c.studyType);
        run(DataMgr::EstimationDependencies | DataMgr::ModeledEstimation);
        EXPECT_EQ(std::vector<int>({DataMgr::EstimationDependencies, DataMgr::ModeledEstimation}),
                  manager_.stages);
        EXPECT_EQ(c.corrected, correctedEstimatesDesign(manager_));
        EXPECT_EQ(c.corrected == none ? Gap::NoStatistics : Gap::None, manager_.correctionGap());
        EXPECT_EQ(c.likelihood, likelihoodDesign(manager_));
        EXPECT_EQ(0, manager_.status());
    }
}

// A run takes the study type and the corrections switch as they stand when it starts: settings
// written while it runs reach the next run only.
TEST_F(DataManagerTest, ARunKeepsTheSettingsItStartedWith)
{
    using Gap = DataMgr::CorrectionGap;
    SorelSettings* settings = SorelSettings::instance();
    // The correction fixed at one needs no tag-life curves.
    settings->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    manager_.setStageHook([settings](int stage) {
        if (stage != DataMgr::DatasetDependencies)
            return;
        settings->setValue(sorel::StudyTypeKey, 7);
        settings->setValue(sorel::TagLifeCorrectionsDisabledKey, false);
    });
    run(DataMgr::DatasetDependencies | DataMgr::EstimationDependencies |
        DataMgr::ModeledEstimation);
    manager_.setStageHook(nullptr);
    EXPECT_NE(nullptr, manager_.singleStatistics());
    EXPECT_EQ(Gap::None, manager_.correctionGap());
    EXPECT_EQ(sorel::SingleReleaseStudy, correctedEstimatesDesign(manager_));
    EXPECT_EQ(sorel::SingleReleaseStudy, likelihoodDesign(manager_));

    run(DataMgr::EstimationDependencies);
    EXPECT_EQ(Gap::NoCurves, manager_.correctionGap());
    EXPECT_EQ(nullptr, manager_.correction());
}

TEST_F(DataManagerTest, ClearDeletesResultGroupsByMask)
{
    run(DataMgr::DatasetDependencies);
    exec("INSERT INTO tag_life_correction_estimates (bin_id, site_id, estimate) VALUES (1, 1, .9)");
    exec("INSERT INTO tag_life_correction_variances (bin_id, site_id, variance) VALUES (1, 1, .1)");
    exec("INSERT INTO tag_life_correction_covariances (bin_1_id, site_1_id, bin_2_id, site_2_id, "
         "covariance) VALUES (1, 1, 1, 2, .01)");
    exec("INSERT INTO tagLife_correction_no_data (bin_id, site_id) VALUES (1, 3)");
    const int tagLifeDataset = addTagLifeDataset(QStringLiteral("lot A"));
    exec("UPDATE tag_life_datasets SET estimates_exist = 1");
    const auto storedRows = [this] {
        return rowCount("tag_life_correction_estimates") +
               rowCount("tag_life_correction_variances") +
               rowCount("tag_life_correction_covariances") + rowCount("tagLife_correction_no_data");
    };

    manager_.clear(DataMgr::EstimationDependencies);
    EXPECT_NE(nullptr, manager_.cjsEstimates());
    EXPECT_EQ(4, storedRows());

    manager_.clear(DataMgr::StoredCorrections | DataMgr::EstimationDependencies);
    EXPECT_NE(nullptr, manager_.singleStatistics());
    EXPECT_EQ(0, storedRows());
    EXPECT_EQ(0, scalar("SELECT estimates_exist FROM tag_life_datasets WHERE id = " +
                        std::to_string(tagLifeDataset))
                     .toInt());

    manager_.clear(DataMgr::DatasetDependencies);
    EXPECT_EQ(nullptr, manager_.singleStatistics());
    EXPECT_EQ(nullptr, manager_.cjsEstimates());
}

// Stored tables that could not be emptied say so and stay marked: StoredCorrections outlasts the
// ends of runs until they are emptied or replaced, so that no correction reads them back
// meanwhile; the stage's own emptying reports its failure through the runner's error.
TEST_F(DataManagerTest, StoredTablesThatCannotBeEmptiedStayMarked)
{
    exec("INSERT INTO tag_life_correction_estimates (bin_id, site_id, estimate) VALUES (1, 1, .9)");
    exec("INSERT INTO tagLife_correction_no_data (bin_id, site_id) VALUES (1, 3)");
    addTagLifeDataset(QStringLiteral("lot A"));
    exec("UPDATE tag_life_datasets SET estimates_exist = 1");
    exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tag_life_correction_estimates "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString refused =
        QStringLiteral("The tag life correction tables could not be emptied: refused");

    QString error;
    EXPECT_FALSE(manager_.clear(DataMgr::StoredCorrections, &error));
    EXPECT_EQ(refused, error);
    EXPECT_EQ(1, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(1, rowCount("tagLife_correction_no_data"));
    EXPECT_EQ(1, scalar("SELECT estimates_exist FROM tag_life_datasets").toInt());
    EXPECT_EQ(DataMgr::StoredCorrections, manager_.dirtyFlags());

    run(DataMgr::DatasetDependencies);
    EXPECT_EQ(std::vector<int>{DataMgr::DatasetDependencies}, manager_.stages);
    EXPECT_EQ(DataMgr::StoredCorrections, manager_.dirtyFlags());

    QSignalSpy errors(&runner_, &zor::ThreadRunner::error);
    run(DataMgr::EstimationDependencies);
    ASSERT_EQ(1, errors.count());
    EXPECT_EQ(refused, errors.at(0).at(0).toString());
    EXPECT_EQ(DataMgr::StoredCorrections, manager_.dirtyFlags());

    exec("DROP TRIGGER temp.refuse");
    run(DataMgr::EstimationDependencies);
    EXPECT_EQ(1, errors.count());
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(0, scalar("SELECT estimates_exist FROM tag_life_datasets").toInt());
    EXPECT_EQ(0, manager_.dirtyFlags());
}

// When the per-user settings file cannot be written either, the mark that the tables must be
// replaced lasts only for the session, and the emptying's error says so on a line of its own.
TEST_F(DataManagerTest, AStaleMarkThatCannotOutliveTheSessionIsSaidSo)
{
    exec("INSERT INTO tag_life_correction_estimates (bin_id, site_id, estimate) VALUES (1, 1, .9)");
    addTagLifeDataset(QStringLiteral("lot A"));
    exec("UPDATE tag_life_datasets SET estimates_exist = 1");
    exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tag_life_correction_estimates "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // A folder where the settings file would be written.
    const QString settingsFile = QSettings().fileName();
    const QString keptFile = settingsFile + QStringLiteral(".kept");
    QFile::remove(keptFile);
    const bool hadFile = QFile::exists(settingsFile);
    ASSERT_TRUE(!hadFile || QFile::rename(settingsFile, keptFile));
    ASSERT_TRUE(QDir().mkpath(settingsFile));

    QString error;
    EXPECT_FALSE(manager_.clear(DataMgr::StoredCorrections, &error));
    QDir().rmdir(settingsFile);
    ASSERT_TRUE(!hadFile || QFile::rename(keptFile, settingsFile));
    EXPECT_EQ(QStringLiteral("The tag life correction tables could not be emptied: refused\n"
                             "The tag life correction tables stay marked for replacement only "
                             "until the program closes: the user settings file could not be "
                             "written."),
              error);
    EXPECT_EQ(DataMgr::StoredCorrections, manager_.dirtyFlags());

    exec("DROP TRIGGER temp.refuse");
    run(DataMgr::EstimationDependencies);
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
    EXPECT_EQ(0, manager_.dirtyFlags());
}

TEST_F(DataManagerTest, SetDatasetReplacesOnlyTheEnvironment)
{
    DataMgr fresh(&runner_);
    EXPECT_EQ(-1, fresh.datasetId());
    EXPECT_EQ(nullptr, fresh.environment());
    EXPECT_EQ(0, fresh.dirtyFlags());

    run(DataMgr::DatasetDependencies);
    const sorel::SorelEnvironmentDb* environment = manager_.environment();
    ASSERT_NE(nullptr, environment);
    EXPECT_EQ(dataset_, environment->datasetId());
    manager_.setDataset(dataset_);
    EXPECT_EQ(environment, manager_.environment());

    manager_.setDataset(dataset_ + 1);
    EXPECT_EQ(dataset_ + 1, manager_.datasetId());
    ASSERT_NE(nullptr, manager_.environment());
    EXPECT_EQ(dataset_ + 1, manager_.environment()->datasetId());
    EXPECT_NE(nullptr, manager_.cjsEstimates());
}

// The destructor of a data manager still running cancels the run and waits for it: the run has
// seen the cancel, ended its stages and finished its thread before the destructor returns.
TEST_F(DataManagerTest, DestroyingARunningDataManagerWaits)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        sorel_test::Latch running;
        std::atomic<bool> sawCancel{false};
        std::atomic<bool> stagesEnded{false};
        std::atomic<int> finished{0};
        {
            DataMgr manager(&runner_);
            manager.setDataset(dataset_);
            // Held before its first stage until the destructor's cancel, so that the run is
            // still going when the manager is destroyed.
            manager.setStageHook([&](int stage) {
                if (stage == 0) {
                    stagesEnded = true;
                    return;
                }
                if (stage != DataMgr::DatasetDependencies)
                    return;
                running.open();
                sawCancel = sorel_test::waitUntil([this] { return runner_.isCanceled(); });
            });
            QObject::connect(
                &manager, &QThread::finished, &manager, [&finished] { ++finished; },
                Qt::DirectConnection);
            manager.start(DataMgr::DatasetDependencies | DataMgr::ModeledEstimation);
            ASSERT_TRUE(running.waitFor(std::chrono::seconds(60)));
        }
        EXPECT_TRUE(sawCancel) << "the run did not see the destructor's cancel";
        EXPECT_TRUE(stagesEnded);
        EXPECT_EQ(1, finished.load());
    }
}

} // namespace
