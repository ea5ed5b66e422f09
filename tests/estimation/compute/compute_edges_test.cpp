#include "ComputeTest.h"

#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QSignalSpy>

#include <cmath>
#include <functional>
#include <vector>

using namespace sorel;

namespace {

// A fitted curve whose bootstrap refits (on the data manager's thread) cancel the run, or fail.
class RefitHookCurve : public NonParametricSurvivalFunction {
public:
    RefitHookCurve(const NonParametricSurvivalFunction& fitted, DataMgr* cancelTarget)
        : NonParametricSurvivalFunction(fitted), cancelTarget_(cancelTarget)
    {
    }
    std::unique_ptr<SurvivalFunction> clone() const override
    {
        return std::make_unique<RefitHookCurve>(*this);
    }
    bool fit(const QVector<double>& times) override
    {
        if (!cancelTarget_)
            return false;
        cancelTarget_->cancel();
        return NonParametricSurvivalFunction::fit(times);
    }

private:
    DataMgr* cancelTarget_;
};

bool isBootstrapActive()
{
    return SorelSettings::instance()->value(IsBootstrapActiveKey).toBool();
}

class ComputeEdges : public ComputeTest {
protected:
    // Hands over the fitted curve wrapped so that its refits cancel (or, without a target,
    // fail).
    void handOverHookedCurve(DataMgr* cancelTarget)
    {
        NonParametricSurvivalFunction fitted(0);
        fitted.fitAndStore(TagLifeDataController().failureTimes(tagLifeDatasetId));
        const RefitHookCurve hooked(fitted, cancelTarget);
        manager->setSurvivalFunctions({{tagLifeDatasetId, &hooked}});
    }

    static void expectRelative(double expected, double actual, double tolerance)
    {
        EXPECT_NEAR(expected, actual, tolerance * std::fabs(expected));
    }
};

} // namespace

// With corrections switched off the correction is fixed at one: the corrected closed forms of
// each bin are its CJS estimates, and the modeled fit of a single release without shared parameters
// is the closed-form CJS fit. The bootstrap has no tag-life correction to resample: it does nothing
// but say so.
TEST_F(ComputeEdges, CorrectionFixedAtOneGivesTheCjsEstimates)
{
    loadDesign(SingleReleaseStudy, false, false);
    SorelSettings::instance()->setValue(TagLifeCorrectionsDisabledKey, true);
    SorelSettings::instance()->setValue(IsBootstrapActiveKey, true);
    QSignalSpy unavailable(manager.get(), &DataMgr::estimatesUnavailable);
    QSignalSpy status(&runner, &zor::ThreadRunner::status);
    run(EveryStage);

    ASSERT_NE(nullptr, manager->correction());
    EXPECT_EQ(1.0, manager->correction()->correction(0, 0, 2));
    EXPECT_TRUE(manager->correctionComplete());
    EXPECT_EQ(0, unavailable.count());
    const CjsClosedFormEstimates* cjs = manager->cjsEstimates();
    const CorrectedClosedFormEstimates* corrected = manager->correctedEstimates();
    const ModeledEstimates* modeled = manager->modeledEstimates();
    ASSERT_NE(nullptr, corrected);
    ASSERT_NE(nullptr, modeled) << runner.errorText();
    for (int j = 1; j <= 4; ++j) {
        SCOPED_TRACE("reach " + std::to_string(j));
        for (int bin = 0; bin < 2; ++bin)
            expectRelative(cjs->binSurvival(0, bin, j), corrected->binSurvival(0, bin, j), 1e-12);
        expectRelative(cjs->survival(0, j), modeled->survival(0, j), 1e-6);
        if (j < 4)
            expectRelative(cjs->capture(0, j), modeled->capture(0, j), 1e-6);
    }
    expectRelative(cjs->lambda(0), modeled->lambda(0), 1e-6);

    EXPECT_FALSE(manager->bootstrapper()->isComplete());
    EXPECT_FALSE(isBootstrapActive());
    QStringList lines;
    for (const QList<QVariant>& arguments : status)
        lines << arguments.at(0).toString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Full variance not estimated: no tag-life correction to resample.")))
        << lines.join(QLatin1Char('\n')).toStdString();
}

// The correction cannot be interrupted, so a cancel that comes while it runs is too late for
// it: the correction it built and stored stays in use with its corrected estimates. A run with
// no stage after it ends as completed; the fit after it is still cancelled, before it begins
// (nothing shows it busy), and keeps its flags (StoredCorrections too, which acts only with the
// correction's stage), while the bootstrap's flag goes with the run that asked for it.
TEST_F(ComputeEdges, ACancelWhileTheCorrectionRunsIsTooLateForIt)
{
    loadDesign(SingleReleaseStudy, false, true);
    handOverHookedCurve(manager.get());
    const struct {
        int flags;
        bool canceled;
        int left;
    } cases[] = {
        {DataMgr::DatasetAndCorrectionStages, false, 0},
        {EveryStage, true, DataMgr::StoredCorrections | DataMgr::ModeledEstimation}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        QSignalSpy updated(manager.get(), &DataMgr::estimationDependenciesUpdated);
        QSignalSpy busy(&runner, &zor::ThreadRunner::busy);
        run(c.flags);

        EXPECT_EQ(c.canceled, manager->isCanceled());
        EXPECT_EQ(0, busy.count());
        EXPECT_EQ(1, updated.count());
        EXPECT_EQ(c.left, manager->dirtyFlags());
        EXPECT_TRUE(TagLifeDatasetsController().estimatesExist());
        ASSERT_NE(nullptr, manager->correction());
        EXPECT_NE(nullptr, manager->correctedEstimates());
        EXPECT_EQ(nullptr, manager->modeledEstimates());
        EXPECT_FALSE(isBootstrapActive());
    }
}

// Refits that always fail end the correction with a numerical error: reported, its tables
// rolled back, nothing of the stage kept, and no likelihood to fit afterwards.
TEST_F(ComputeEdges, FailedCorrectionIsReportedAndLeavesNothing)
{
    loadDesign(PairedReleaseStudy, false, false);
    handOverHookedCurve(nullptr);
    QSignalSpy failures(manager.get(), &DataMgr::bootstrapFailureError);
    QSignalSpy updated(manager.get(), &DataMgr::estimationDependenciesUpdated);
    run(EveryStage);

    ASSERT_EQ(1, failures.count());
    EXPECT_FALSE(failures.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(DataMgr::NumericalError, manager->status() & DataMgr::NumericalError);
    EXPECT_EQ(1, updated.count());
    EXPECT_FALSE(TagLifeDatasetsController().estimatesExist());
    EXPECT_EQ(nullptr, manager->releaseMap());
    EXPECT_EQ(nullptr, manager->correction());
    EXPECT_EQ(nullptr, manager->correctedEstimates());
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    EXPECT_NE(nullptr, manager->cjsEstimates());
}

// A read of the travel times that fails part way ends the correction with the database's text as
// the stage's error: no correction is built or stored from part of the times.
TEST_F(ComputeEdges, AFailedTravelTimeReadEndsTheCorrectionStage)
{
    loadDesign(PairedReleaseStudy, false, false);
    handOverCurve();
    run(DataMgr::DatasetDependencies);
    ASSERT_NE(nullptr, manager->cjsEstimates());
    QSignalSpy failures(manager.get(), &DataMgr::bootstrapFailureError);
    failReadsAtFourthRow("total_travel_times", "time");
    run(DataMgr::CorrectionStages);
    restoreTable("total_travel_times");

    ASSERT_EQ(1, failures.count());
    EXPECT_EQ(QStringLiteral("integer overflow"), failures.at(0).at(0).toString());
    EXPECT_EQ(DataMgr::NumericalError, manager->status() & DataMgr::NumericalError);
    EXPECT_EQ(nullptr, manager->correction());
    EXPECT_EQ(nullptr, manager->correctedEstimates());
    EXPECT_FALSE(TagLifeDatasetsController().estimatesExist());
    EXPECT_EQ(0, rowCount("tag_life_correction_estimates"));
}

// A correction short of data (lot B keeps eight active tags, too few for a factor at any site)
// is still used, and says once that the estimates are unavailable.
TEST_F(ComputeEdges, ACorrectionShortOfDataSaysSoOnce)
{
    loadDesign(SingleReleaseStudy, false, false);
    exec("UPDATE tags SET active = 0 WHERE bin_id = (SELECT id FROM bins WHERE name = 'B') AND "
         "id NOT IN (SELECT id FROM tags WHERE bin_id = (SELECT id FROM bins WHERE name = 'B') "
         "ORDER BY id LIMIT 8)");
    handOverCurve();
    QSignalSpy unavailable(manager.get(), &DataMgr::estimatesUnavailable);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    run(DataMgr::DatasetDependencies | DataMgr::CorrectionStages);

    EXPECT_EQ(1, unavailable.count());
    EXPECT_EQ(0, errors.count());
    ASSERT_NE(nullptr, manager->correction());
    EXPECT_FALSE(manager->correctionComplete());
    EXPECT_EQ(-1.0, manager->correction()->correction(0, 1, 1));
    EXPECT_LT(0.0, manager->correction()->correction(0, 0, 1));
    EXPECT_NE(nullptr, manager->correctedEstimates());
}

// Without a dataset the estimation-dependency stage returns at once; the run still ends with
// every flag cleared.
TEST_F(ComputeEdges, NoDatasetSkipsTheEstimationStage)
{
    QSignalSpy updated(manager.get(), &DataMgr::estimationDependenciesUpdated);
    run(DataMgr::CorrectionStages | DataMgr::ModeledEstimation | DataMgr::VarianceBootstrap);
    EXPECT_EQ(0, updated.count());
    EXPECT_EQ(0, manager->dirtyFlags());
    EXPECT_EQ(nullptr, manager->correction());
}

// Corrections on but no curve handed over: no correction, so "Compute" builds no likelihood
// and the bootstrap does nothing.
TEST_F(ComputeEdges, EnabledCorrectionsWithoutCurvesBuildNothing)
{
    loadDesign(TripleReleaseStudy, true, false);
    QSignalSpy updated(manager.get(), &DataMgr::estimationDependenciesUpdated);
    run(EveryStage);
    EXPECT_EQ(0, updated.count());
    EXPECT_NE(nullptr, manager->cjsEstimates());
    EXPECT_EQ(nullptr, manager->correction());
    EXPECT_EQ(nullptr, manager->likelihood());
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    EXPECT_FALSE(manager->bootstrapper()->isComplete());
}

// The curves are kept as clones; replacing or clearing them deletes what was built from them
// and marks nothing: the next start's flags decide what is rebuilt.
TEST_F(ComputeEdges, CurvesAreOwnedClones)
{
    loadDesign(SingleReleaseStudy, true, false);
    handOverCurve();
    ASSERT_EQ(1u, manager->survivalFunctions().size());
    const SurvivalFunction* clone = manager->survivalFunctions().at(tagLifeDatasetId).get();
    EXPECT_NE(fittedCurve.get(), clone);
    const double expected = fittedCurve->value(12.0);
    fittedCurve.reset();
    EXPECT_EQ(expected, clone->value(12.0));

    run(EveryStage);
    ASSERT_NE(nullptr, manager->modeledEstimates());
    manager->clearSurvivalFunctions();
    EXPECT_TRUE(manager->survivalFunctions().empty());
    EXPECT_EQ(nullptr, manager->correction());
    EXPECT_EQ(nullptr, manager->likelihood());
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    EXPECT_EQ(0, manager->dirtyFlags());
}

// A fit stage that cannot build a likelihood deletes the old one together with the modeled
// estimates that refer to it; updateModeledEstimates then has nothing to rebuild from.
TEST_F(ComputeEdges, RebuildingTheLikelihoodDeletesTheModeledEstimates)
{
    loadDesign(PairedReleaseStudy, false, true);
    handOverCurve();
    run(EveryStage);
    ASSERT_NE(nullptr, manager->modeledEstimates());
    manager->updateModeledEstimates();
    ASSERT_NE(nullptr, manager->modeledEstimates());
    EXPECT_NEAR(manager->modeledEstimates()->survival(0, 1),
                manager->correctedEstimates()->survival(0, 1), 0.05);

    SorelSettings::instance()->setValue(StudyTypeKey, 7);
    run(DataMgr::ModeledEstimation);
    EXPECT_EQ(nullptr, manager->likelihood());
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    manager->updateModeledEstimates();
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    EXPECT_NE(nullptr, manager->correction());
}

// The fit reads the stored grids: a checked equate cell ("site row:column", column 0 survival)
// makes the releases share their survival parameters from that reach down.
TEST_F(ComputeEdges, StoredGridsReachTheFit)
{
    loadDesign(PairedReleaseStudy, false, false);
    handOverCurve();
    run(DataMgr::DatasetAndCorrectionStages | DataMgr::ModeledEstimation);
    ASSERT_NE(nullptr, manager->modeledEstimates());
    const int free = manager->modeledEstimates()->parameterCount();
    EXPECT_NE(manager->modeledEstimates()->survival(0, 3),
              manager->modeledEstimates()->survival(1, 3));

    SorelSettings::instance()->setValue(CommonParamsKey,
                                        QVariantMap{{QStringLiteral("1:0"), true}});
    run(DataMgr::ModeledEstimation);
    const ModeledEstimates* shared = manager->modeledEstimates();
    ASSERT_NE(nullptr, shared) << runner.errorText();
    EXPECT_LT(shared->parameterCount(), free);
    EXPECT_NE(shared->survival(0, 1), shared->survival(1, 1));
    for (int j = 2; j <= 4; ++j)
        EXPECT_EQ(shared->survival(0, j), shared->survival(1, j)) << "reach " << j;
}

// A cancel during the fit leaves no modeled estimates and no bootstrap, and keeps the fit's flag
// for the next run, which fits and does not bootstrap: the bootstrap's flag goes with the run
// that asked for it. The correction built before the cancel stays.
TEST_F(ComputeEdges, CancelDuringTheFitKeepsItsFlags)
{
    loadDesign(TripleReleaseStudy, true, true);
    handOverCurve();
    const QMetaObject::Connection cancelAtFit = QObject::connect(
        &runner, &zor::ThreadRunner::busy, &runner, [this] { manager->cancel(); },
        Qt::DirectConnection);
    run(EveryStage);
    QObject::disconnect(cancelAtFit);

    EXPECT_TRUE(manager->isCanceled());
    EXPECT_NE(nullptr, manager->correction());
    EXPECT_NE(nullptr, manager->correctedEstimates());
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    manager->updateModeledEstimates();
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    EXPECT_FALSE(manager->bootstrapper()->isComplete());
    EXPECT_FALSE(isBootstrapActive());
    // StoredCorrections goes only with an uncancelled run; it acts only with the correction's
    // stage.
    EXPECT_EQ(DataMgr::StoredCorrections | DataMgr::ModeledEstimation, manager->dirtyFlags());

    run(0);
    EXPECT_FALSE(manager->isCanceled());
    EXPECT_NE(nullptr, manager->modeledEstimates());
    EXPECT_FALSE(manager->bootstrapper()->isComplete());
    EXPECT_EQ(0, manager->dirtyFlags());
}

// The full variance belongs to the fit it was bootstrapped on: a new fit, a clear of the fit or
// of the correction under it, a rebuilt correction, and a run whose bootstrap cannot take place
// drop it, whatever the flag says.
TEST_F(ComputeEdges, TheFullVarianceGoesWithItsFit)
{
    loadDesign(PairedReleaseStudy, false, false);
    handOverCurve();
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"Compute", [this] { run(DataMgr::ModeledEstimation); }},
        {"clear of the fit", [this] { manager->clear(DataMgr::ModeledEstimation); }},
        {"clear of the correction", [this] { manager->clear(DataMgr::EstimationDependencies); }},
        {"rebuilt correction", [this] { run(DataMgr::EstimationDependencies); }},
        {"bootstrap left out for want of a tag-life correction",
         [this] {
             SorelSettings::instance()->setValue(TagLifeCorrectionsDisabledKey, true);
             run(EveryStage);
             SorelSettings::instance()->setValue(TagLifeCorrectionsDisabledKey, false);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        run(EveryStage);
        ASSERT_TRUE(manager->bootstrapper()->isComplete()) << runner.errorText();
        c.apply();
        EXPECT_FALSE(manager->bootstrapper()->isComplete());
        EXPECT_FALSE(manager->bootstrapper()->lastRunCompleted());
        EXPECT_EQ(-1.0, manager->bootstrapper()->survivalFullVariance(0, 1));
    }
    // Clearing the fit leaves what it rests on.
    run(EveryStage);
    manager->clear(DataMgr::ModeledEstimation);
    EXPECT_EQ(nullptr, manager->modeledEstimates());
    EXPECT_EQ(nullptr, manager->likelihood());
    EXPECT_NE(nullptr, manager->correction());
    EXPECT_NE(nullptr, manager->correctedEstimates());
    EXPECT_NE(nullptr, manager->cjsEstimates());
}

// A bootstrap that is cancelled or stops on failures leaves the last complete one of the same
// fit: its variances, its count of iterations and its flag. Only the cancelled run counts as
// cancelled; neither keeps the bootstrap's flag for a later run.
TEST_F(ComputeEdges, AStoppedBootstrapKeepsTheLastCompleteOne)
{
    loadDesign(PairedReleaseStudy, false, false);
    handOverCurve();
    run(EveryStage);
    const VarianceBootstrapper* bootstrapper = manager->bootstrapper();
    ASSERT_TRUE(bootstrapper->isComplete()) << runner.errorText();
    const double survival = bootstrapper->survivalFullVariance(0, 1);
    const double design = bootstrapper->fullVariance();
    ASSERT_GT(survival, 0.0);
    ASSERT_TRUE(isBootstrapActive());
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(FullVarianceBootstrapIterationsKey, fullVarianceIterations + 5);
    const QString optimizer = settings->stringValue(OptimizerKey);

    const struct {
        const char* stop;
        bool canceled;
    } stops[] = {{"cancel", true}, {"failures", false}};
    for (const auto& s : stops) {
        SCOPED_TRACE(s.stop);
        QMetaObject::Connection cancelAtStart;
        if (s.canceled)
            cancelAtStart = QObject::connect(
                &runner, &zor::ThreadRunner::busy, &runner, [this] { manager->cancel(); },
                Qt::DirectConnection);
        else
            // A simplex start that spans nothing: every replicate's fit fails.
            settings->setValue(OptimizerKey, QStringLiteral("3;stepSize=0"));
        run(DataMgr::VarianceBootstrap);
        QObject::disconnect(cancelAtStart);
        settings->setValue(OptimizerKey, optimizer);

        EXPECT_EQ(s.canceled, manager->isCanceled());
        EXPECT_EQ(0, manager->dirtyFlags());
        EXPECT_FALSE(bootstrapper->lastRunCompleted());
        EXPECT_TRUE(bootstrapper->isComplete());
        EXPECT_EQ(survival, bootstrapper->survivalFullVariance(0, 1));
        EXPECT_EQ(design, bootstrapper->fullVariance());
        EXPECT_TRUE(isBootstrapActive());
        EXPECT_EQ(fullVarianceIterations,
                  settings->value(FullVarianceBootstrapIterationsUsedKey).toInt());
        EXPECT_NE(nullptr, manager->modeledEstimates());
    }
}

// A bootstrap cancelled in its stage, alone or after a fit in the same run, stays cancelled: its
// flag goes, so the next Compute fits and runs no bootstrap, and the count of iterations used
// stays that of the last complete one. A fit that finished before it counts as finished: its
// modeled estimates stay and its flag goes.
TEST_F(ComputeEdges, ACancelledBootstrapIsNotRunAgainByTheNextCompute)
{
    loadDesign(PairedReleaseStudy, false, false);
    handOverCurve();
    SorelSettings* settings = SorelSettings::instance();
    const struct {
        const char* run;
        int flags;
    } runs[] = {{"full variance", DataMgr::VarianceBootstrap},
                {"fit and full variance", DataMgr::ModeledEstimation | DataMgr::VarianceBootstrap}};
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        settings->setValue(FullVarianceBootstrapIterationsKey, fullVarianceIterations);
        run(EveryStage);
        ASSERT_TRUE(manager->bootstrapper()->isComplete()) << runner.errorText();
        settings->setValue(FullVarianceBootstrapIterationsKey, fullVarianceIterations + 5);

        std::vector<int> stages;
        manager->setStageHook([&](int stage) {
            stages.push_back(stage);
            if (stage == DataMgr::VarianceBootstrap)
                manager->cancel();
        });
        run(r.flags);
        EXPECT_TRUE(manager->isCanceled());
        EXPECT_FALSE(manager->bootstrapper()->lastRunCompleted());
        EXPECT_NE(nullptr, manager->modeledEstimates());
        EXPECT_EQ(0, manager->dirtyFlags());

        QSignalSpy status(&runner, &zor::ThreadRunner::status);
        QSignalSpy progress(&runner, &zor::ThreadRunner::percentComplete);
        stages.clear();
        run(DataMgr::ModeledEstimation);
        manager->setStageHook(nullptr);
        EXPECT_EQ(std::vector<int>({DataMgr::ModeledEstimation, 0}), stages);
        EXPECT_FALSE(manager->isCanceled());
        EXPECT_NE(nullptr, manager->modeledEstimates());
        EXPECT_FALSE(manager->bootstrapper()->isComplete());
        for (const QList<QVariant>& arguments : status)
            EXPECT_NE(VarianceBootstrapper::startStatus(), arguments.at(0).toString());
        EXPECT_EQ(0, progress.count());
        EXPECT_EQ(fullVarianceIterations,
                  settings->value(FullVarianceBootstrapIterationsUsedKey).toInt());
        EXPECT_EQ(0, manager->dirtyFlags());
    }
}

// While the tag-life correction is built, the runner is told the percentage of its bootstraps'
// replicates done, from none to all, never going back, and correctionPercent says the same to
// any thread; before the correction and after it, correctionPercent is -1. A correction read
// back from the stored tables tells no progress.
TEST_F(ComputeEdges, TheCorrectionTellsThePercentageOfItsReplicatesDone)
{
    loadDesign(SingleReleaseStudy, false, false);
    handOverCurve();
    std::vector<int> told;
    std::vector<int> seen;
    const QMetaObject::Connection watch = QObject::connect(
        &runner, &zor::ThreadRunner::percentComplete, &runner,
        [&](int percent) {
            told.push_back(percent);
            seen.push_back(manager->correctionPercent());
        },
        Qt::DirectConnection);
    std::vector<int> percentAtStage;
    manager->setStageHook([&](int stage) {
        if (stage == DataMgr::EstimationDependencies || stage == DataMgr::ModeledEstimation)
            percentAtStage.push_back(manager->correctionPercent());
    });
    run(DataMgr::DatasetAndCorrectionStages | DataMgr::ModeledEstimation);
    ASSERT_NE(nullptr, manager->correction()) << runner.errorText();
    EXPECT_EQ(std::vector<int>({-1, -1}), percentAtStage);
    EXPECT_EQ(-1, manager->correctionPercent());
    ASSERT_GE(told.size(), 2u);
    EXPECT_EQ(0, told.front());
    EXPECT_EQ(100, told.back());
    for (std::size_t i = 1; i < told.size(); ++i)
        EXPECT_LT(told[i - 1], told[i]) << i;
    EXPECT_EQ(told, seen);

    told.clear();
    run(DataMgr::EstimationDependencies);
    manager->setStageHook(nullptr);
    QObject::disconnect(watch);
    ASSERT_NE(nullptr, manager->correction());
    EXPECT_TRUE(told.empty());
}
