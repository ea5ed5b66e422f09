/*
 * Runs the estimation job on small simulated studies and checks what it leaves behind: parameters,
 * covariance, error text, cancel flag and the signals of its runner. The fixture loads a study and
 * builds the statistics and release map; a likelihood is then made over them, and prepare() sizes
 * the shared vectors and hands them to the job. The job writes into those fixture members, so
 * prepare() has to run before each new fit. Failures are provoked through the data or a
 * constraint, and cancels through the runner, before the run or from within a correction read.
 */
#include "SimulatedStudyTest.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/SorelEstimator.h"
#include "estimation/likelihood/CheckMap.h"
#include "estimation/likelihood/PairedReleaseLikelihood.h"
#include "estimation/likelihood/ParameterMap.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/taglife/PairedReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "framework/jobs/ThreadRunner.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

using namespace sorel;

namespace {

// Factors of 1 that call a hook at every read, so that a test can act in the middle of a fit.
class HookedCorrection : public TagLifeCorrectionFixedAtOne {
public:
    double correction(int release, int bin, int site) const override
    {
        // Counted before the hook runs, so the hook sees the number of the current read. The
        // counter is mutable because correction() is const.
        ++reads;
        if (hook)
            hook(reads);
        return TagLifeCorrectionFixedAtOne::correction(release, bin, site);
    }
    mutable long reads = 0;
    std::function<void(long)> hook;
};

class EstimationJob : public SimulatedStudyTest {
protected:
    // Three sites give 2 survivals, 2 captures and 1 lambda, so the default fit has 5 parameters.
    void SetUp() override
    {
        SimulatedStudyTest::SetUp();
        SimulatedStudy s = study({0.9, 0.85, 0.9}, {0.8, 0.7, 0.8});
        s.releases = {{QStringLiteral("Rel"), {{QStringLiteral("A"), 200}}, 0}};
        datasetId = load(s, 0);
        statistics = std::make_unique<SingleReleaseStatistics>(datasetId, false);
        releaseMap = std::make_unique<SingleReleaseMapDb>(datasetId, false);
    }

    // The correction is read while the job runs, so it must outlive the returned likelihood; the
    // tests declare it first for that reason.
    std::unique_ptr<SingleReleaseLikelihood> likelihood(const TagLifeCorrectionI& correction)
    {
        auto l = std::make_unique<SingleReleaseLikelihood>(datasetId, false, *releaseMap,
                                                           *statistics, correction);
        prepare(*l);
        return l;
    }

    // Start values and a zero covariance, as the data manager prepares a fit.
    void prepare(SorelLikelihood& l)
    {
        // The sizes come from parameterCount(), so constraints that remove parameters have to be
        // set before this point.
        const int n = l.parameterCount();
        parameters.assign(static_cast<size_t>(n), 0.0);
        covariance = zor::Matrix<double>(n, n, 0.0);
        l.startValues(parameters);
        job.setFit(&l, &parameters, &covariance);
    }

    bool covarianceIsZero() const
    {
        // Walks the storage as one flat array of rows x cols values and compares exactly, so a
        // single entry written by an aborted computation is noticed.
        for (int i = 0; i < covariance.rows * covariance.cols; ++i)
            if (covariance.data[i] != 0.0)
                return false;
        return true;
    }

    int datasetId = -1;
    std::unique_ptr<SingleReleaseStatistics> statistics;
    std::unique_ptr<SingleReleaseMapDb> releaseMap;
    zor::ThreadRunner runner;
    // Declared after the runner it points to, so it is destroyed first.
    SorelEstimator job{&runner};
    std::vector<double> parameters;
    zor::Matrix<double> covariance;
};

TEST_F(EstimationJob, FitsAndComputesTheCovarianceReportingThroughTheRunner)
{
    const TagLifeCorrectionFixedAtOne one;
    const auto l = likelihood(one);
    // The spies are attached before run(), since signals sent earlier would not be recorded.
    QSignalSpy busy(&runner, &zor::ThreadRunner::busy);
    QSignalSpy status(&runner, &zor::ThreadRunner::status);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    job.run();
    EXPECT_TRUE(job.covarianceComputed());
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(busy.count(), 1);
    ASSERT_GE(status.count(), 3);
    EXPECT_TRUE(status.at(0).at(0).toString().startsWith(
        QStringLiteral("Fletch, beginning function value: ")));
    QStringList lines;
    for (const QList<QVariant>& signal : status)
        lines << signal.at(0).toString();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("Re-estimating using previous estimates as seeds...")));
    EXPECT_GT(covariance(0, 0), 0.0);
    EXPECT_FALSE(runner.isCanceled());
}

// The covariance probes points a step away from the estimates; the log-likelihood handed to the
// estimates is that of the estimates themselves.
TEST_F(EstimationJob, TheReportedLogLikelihoodIsTheValueAtTheEstimates)
{
    const TagLifeCorrectionFixedAtOne one;
    const auto l = likelihood(one);
    job.run();
    ASSERT_TRUE(job.covarianceComputed());
    // Read before value() is called again, so that the extra evaluation cannot influence the
    // reported number. The objective is the negative log-likelihood, hence the minus sign below,
    // and exact equality is expected because both come from the same point.
    const double reported = l->createEstimates(parameters, &covariance)->logLikelihood();
    const double atEstimates = -l->value(parameters);
    EXPECT_EQ(reported, atEstimates);
}

TEST_F(EstimationJob, AParameterEstimationErrorIsReportedOnceAndCancels)
{
    const TagLifeCorrectionFixedAtOne one;
    auto l =
        std::make_unique<SingleReleaseLikelihood>(datasetId, false, *releaseMap, *statistics, one);
    // Detection at the first site fixed at 1 while fish were missed there: no finite value.
    CheckMap grid;
    // The key is row 0 and site 0, both counted from 0. The likelihood() helper is not used here
    // because it would prepare the job before the constraint is set.
    grid.insert(qMakePair(0, 0), true);
    l->constrainCapture(grid);
    prepare(*l);
    // The largest finite double stands in for a value that could not be computed, and the job has
    // to treat it as not finite.
    ASSERT_EQ(l->value(parameters), 1.7976931348623157e308);

    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    job.run();
    ASSERT_EQ(errors.count(), 1);
    const QString text = errors.at(0).at(0).toString();
    EXPECT_EQ(text, QStringLiteral("Parameter estimation error:  \"Objective function value is "
                                   "not finite\""));
    EXPECT_EQ(job.errorText(), text.toStdString());
    EXPECT_TRUE(runner.isCanceled());
    EXPECT_FALSE(job.covarianceComputed());
    EXPECT_TRUE(covarianceIsZero());
}

TEST_F(EstimationJob, ASingularHessianIsACovarianceErrorAndTheEstimatesStand)
{
    // A release whose tags are all inactive contributes nothing: its parameters are unidentified.
    SimulatedStudy s = study({0.9, 0.85, 0.9}, {0.8, 0.7, 0.8});
    s.releases = {{QStringLiteral("Upper"), {{QStringLiteral("U"), 200}}, 0},
                  {QStringLiteral("Lower"), {{QStringLiteral("L"), 200}}, 0}};
    const int paired = load(s, 1);
    // Must come before the statistics below are built, which then see one group with active tags
    // instead of two.
    exec("UPDATE tags SET active = 0 WHERE bin_id IN (SELECT bins.id FROM bins JOIN releases ON "
         "bins.release_id = releases.id WHERE releases.name = 'Lower')");
    const PairedReleaseStatistics pairedStatistics(paired);
    const PairedReleaseMapDb pairedMap(paired);
    const TagLifeCorrectionFixedAtOne one;
    PairedReleaseLikelihood l(paired, pairedMap, pairedStatistics, one);
    ASSERT_EQ(l.groupCount(), 1);
    prepare(l);

    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    job.run();
    ASSERT_EQ(errors.count(), 1);
    // Unlike a failed fit, this error leaves the runner uncancelled, and the fitted parameters
    // remain usable without a covariance.
    EXPECT_EQ(errors.at(0).at(0).toString(),
              QStringLiteral("Covariance matrix estimation error:  \"Singular Hessian in "
                             "calculating covariance matrix\""));
    EXPECT_FALSE(job.covarianceComputed());
    EXPECT_FALSE(runner.isCanceled());
    const auto estimates = l.createEstimates(parameters, nullptr);
    // The simulated first survival is 0.9 with 200 fish, so 0.8 is a loose bound that still tells
    // a real fit from a default.
    EXPECT_GT(estimates->survival(0, 1), 0.8);
    EXPECT_EQ(estimates->survivalVariance(0, 1), 0.0);
}

TEST_F(EstimationJob, ACancelledFitComputesNoCovariance)
{
    const TagLifeCorrectionFixedAtOne one;
    const auto l = likelihood(one);
    // Set after the likelihood is prepared and before the run, so the job meets the cancel from
    // the start. A cancel is not an error, so none may be reported.
    runner.setCanceled(true);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    job.run();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(job.covarianceComputed());
    EXPECT_TRUE(covarianceIsZero());
}

TEST_F(EstimationJob, ACancelledHessianLeavesCovarianceComputedFalse)
{
    // A first run counts the correction reads; the Hessian makes the last 2n^2 + 1 evaluations
    // of the run (n = 5 here), so a cancel 20 evaluations before the end falls inside it.
    HookedCorrection counted;
    const auto first = likelihood(counted);
    job.run();
    ASSERT_TRUE(job.covarianceComputed());
    const long total = counted.reads;
    // Copied because the second likelihood() call resets the shared parameters to their start
    // values.
    const std::vector<double> estimates = parameters;
    const long readsPerEvaluation = first->parameterMap().occasionCount() + 1;

    HookedCorrection cancelling;
    cancelling.hook = [&](long reads) {
        // The second run repeats the first read for read until this point. With 2 x 25 + 1 = 51
        // evaluations in the Hessian, the cancel comes at the last read of the 31st, leaving 20
        // undone. The equality makes it fire once.
        if (reads == total - 20 * readsPerEvaluation)
            runner.setCanceled(true);
    };
    const auto second = likelihood(cancelling);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    job.run();
    EXPECT_TRUE(runner.isCanceled());
    EXPECT_EQ(parameters, estimates); // the fit itself went through
    EXPECT_EQ(errors.count(), 0);
    EXPECT_FALSE(job.covarianceComputed());
    EXPECT_TRUE(covarianceIsZero());
}

TEST_F(EstimationJob, WithoutAFitSetTheJobDoesNothing)
{
    SorelEstimator idle(&runner);
    QSignalSpy errors(&runner, &zor::ThreadRunner::error);
    idle.run();
    EXPECT_FALSE(idle.covarianceComputed());
    EXPECT_EQ(errors.count(), 0);
}

} // namespace
