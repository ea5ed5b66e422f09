// The bootstraps' results over many seeds, to compare the statistics of two builds: on the
// benchmarks' triple study (3 x 1,000 fish, six sites, a vitality curve of 80 failure times),
// for each seed the tag-life correction (both bootstraps) and, after the point fit, the variance
// bootstrap, on every core. Prints one line per value: the seed, the value's name, the value
// (every correction-factor variance, and every full variance of survival, cumulative survival
// and the design survival). scripts/compare_bootstrap_statistics.py compares two such outputs.
//
// Usage: bootstrap_statistics [first seed (default 1)] [seeds (default 30)]
//                             [tag-life iterations (default 1000)]
//                             [variance bootstrap iterations (default 1000)]
#include "bench/point_fit.h"
#include "bench/study_home.h"
#include "bench/triple_study.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/likelihood/ParameterMap.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "estimation/taglife/TripleReleaseTagLifeCorrection.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "studydb/queries/TagLifeCorrectionsController.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace sorel;

int fail(const char* what)
{
    std::fprintf(stderr, "bootstrap_statistics: %s\n", what);
    return 1;
}

} // namespace

int run(int argc, char** argv);

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const NR3::NRError& e) {
        return fail(e.message);
    }
}

int run(int argc, char** argv)
{
    const bench::BenchProcess process(argc, argv);
    const int firstSeed = argc > 1 ? std::atoi(argv[1]) : 1;
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int tagLifeIterations = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int iterations = argc > 4 ? std::atoi(argv[4]) : 1000;

    bench::LoadedStudy study;
    if (const char* failed = bench::openTripleStudy(process.home(), tagLifeIterations, &study))
        return fail(failed);

    VitalitySurvivalFunction curve(0);
    curve.fitAndStore(bench::failureTimes());
    SurvivalFunctionMap functions;
    functions[study.tagLifeDatasetId] = &curve;
    const TripleReleaseStatistics statistics(study.datasetId);
    const SorelEnvironmentDb environment(study.datasetId);
    const TripleReleaseMapDb releaseMap(study.datasetId);

    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
        zor::Random::instance().seed(static_cast<std::uint64_t>(seed));
        TagLifeCorrectionsController().clear();
        TripleReleaseTagLifeCorrection correction(statistics, environment, releaseMap);
        correction.run(functions, CorrectionSettings::current(study.datasetId));
        for (const auto& [cell, variance] : correction.variances())
            std::printf("%d factor_variance_%d_%d %.17g\n", seed, cell.bin, cell.site, variance);

        TripleReleaseLikelihood likelihood(study.datasetId, releaseMap, statistics, correction);
        bench::PointFit fit(likelihood);
        fit.estimator.run();
        if (!fit.estimator.covarianceComputed())
            return fail("the point fit failed");

        VarianceBootstrapper bootstrapper(nullptr);
        bootstrapper.setInputs(&likelihood, &correction);
        bootstrapper.setIterations(iterations);
        bootstrapper.run();
        if (!bootstrapper.isComplete())
            return fail("the variance bootstrap did not complete");
        std::printf("%d full_variance_design %.17g\n", seed, bootstrapper.fullVariance());
        const int rows = likelihood.parameterMap().groupCount();
        const int reaches = likelihood.parameterMap().occasionCount();
        for (int g = 0; g < rows; ++g) {
            for (int j = 1; j <= reaches; ++j) {
                const double survival = bootstrapper.survivalFullVariance(g, j);
                const double cumulative = bootstrapper.cumulativeSurvivalFullVariance(g, j);
                // Cells the design leaves out: 0 (not computed) or -1 (not provided).
                if (survival > 0.0)
                    std::printf("%d full_variance_survival_%d_%d %.17g\n", seed, g, j, survival);
                if (cumulative > 0.0)
                    std::printf("%d full_variance_cumulative_%d_%d %.17g\n", seed, g, j,
                                cumulative);
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
