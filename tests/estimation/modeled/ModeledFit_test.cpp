#include "SimulatedStudyTest.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/SorelEstimator.h"
#include "estimation/likelihood/PairedReleaseLikelihood.h"
#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/SorelStatistics.h"
#include "estimation/taglife/PairedReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "numerics/statistics/CjsCalculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sorel;

namespace {

class ModeledFit : public SimulatedStudyTest {
protected:
    // Fits with the default optimizer and ending criterion; the test fails on an error.
    std::unique_ptr<ModeledEstimates> fit(SorelLikelihood& likelihood)
    {
        parameters.assign(static_cast<size_t>(likelihood.parameterCount()), 0.0);
        covariance =
            zor::Matrix<double>(likelihood.parameterCount(), likelihood.parameterCount(), 0.0);
        // A start away from the closed form (which the start values are), so that the
        // optimizer has to find the maximum.
        std::fill(parameters.begin(), parameters.end(), 0.5);
        SorelEstimator job(nullptr);
        job.setFit(&likelihood, &parameters, &covariance);
        job.run();
        EXPECT_EQ(job.errorText(), "");
        EXPECT_TRUE(job.covarianceComputed());
        return likelihood.createEstimates(parameters, &covariance);
    }

    // Release row g of the fit against the closed-form CJS estimates of the same statistics: the
    // estimates to the optimizer's precision (1e-6), the standard errors to a relative 1e-4. At
    // the maximum the observed information of this model is the closed forms' variance, so the
    // only differences left are those of the numerical Hessian (relative step 1e-5: about 1e-6
    // relative here), while a wrong count or term moves them by percents.
    void expectClosedForm(const ModeledEstimates& e, int g, const zor::StatisticsI& statistics)
    {
        const zor::CjsCalculator cjs(statistics);
        const auto expectStandardError = [](double variance, double closedForm) {
            EXPECT_NEAR(std::sqrt(variance) / std::sqrt(closedForm), 1.0, 1e-4);
        };
        for (int j = 1; j < cjs.occasions; ++j) {
            SCOPED_TRACE("reach " + std::to_string(j));
            EXPECT_NEAR(e.survival(g, j), cjs.survival(0, j), 1e-6);
            EXPECT_NEAR(e.capture(g, j), cjs.detection(0, j), 1e-6);
            expectStandardError(e.survivalVariance(g, j), cjs.survivalCovariance[0](j, j));
            expectStandardError(e.captureVariance(g, j), cjs.detectionCovariance[0](j, j));
        }
        EXPECT_NEAR(e.lambda(g), cjs.lambda[0], 1e-6);
        expectStandardError(e.lambdaVariance(g), cjs.lambdaVariance[0]);
        if (cjs.occasions > 2) {
            EXPECT_NEAR(e.survivalCovariance(g, 1, g, 2), cjs.survivalCovariance[0](1, 2),
                        1e-4 * std::fabs(cjs.survivalCovariance[0](1, 2)));
        }
    }

    std::vector<double> parameters;
    zor::Matrix<double> covariance;
};

TEST_F(ModeledFit, SingleReleaseWithoutTagFailureIsTheClosedFormCjsFit)
{
    SimulatedStudy s = study({0.9, 0.85, 0.8, 0.9}, {0.8, 0.7, 0.75, 0.85});
    s.releases = {
        {QStringLiteral("Rel"), {{QStringLiteral("A"), 300}, {QStringLiteral("B"), 200}}, 0}};
    const int datasetId = load(s, 0);
    const SingleReleaseStatistics statistics(datasetId, false);
    const SingleReleaseMapDb releaseMap(datasetId, false);
    const TagLifeCorrectionFixedAtOne correction;
    SingleReleaseLikelihood likelihood(datasetId, false, releaseMap, statistics, correction);
    ASSERT_EQ(likelihood.parameterCount(), 7);
    ASSERT_EQ(likelihood.groupCount(), 2);
    const auto estimates = fit(likelihood);
    expectClosedForm(*estimates, 0, *statistics.release(0));
}

TEST_F(ModeledFit, EachReleaseOfAPairedStudyIsItsClosedFormCjsFit)
{
    SimulatedStudy s = study({0.8, 0.9, 0.85, 0.9}, {0.75, 0.8, 0.7, 0.8});
    s.releases = {{QStringLiteral("Upper"), {{QStringLiteral("U"), 400}}, 0},
                  {QStringLiteral("Lower"), {{QStringLiteral("L"), 400}}, 0}};
    const int datasetId = load(s, 1);
    const PairedReleaseStatistics statistics(datasetId);
    const PairedReleaseMapDb releaseMap(datasetId);
    const TagLifeCorrectionFixedAtOne correction;
    PairedReleaseLikelihood likelihood(datasetId, releaseMap, statistics, correction);
    ASSERT_EQ(likelihood.parameterCount(), 14);
    const auto estimates = fit(likelihood);
    expectClosedForm(*estimates, 0, *statistics.release(0));
    expectClosedForm(*estimates, 1, *statistics.release(1));
}

} // namespace
