// Speed of a whole "Compute" and of the full-variance bootstrap, run by the data manager on its
// own thread as the application runs them, on the triple-release study of triple_study.h: the
// statistics, the release map, the tag-life correction with a vitality curve (fitted on the
// main thread and handed over), the corrected closed forms and the modeled fit; then a
// modeled fit alone, and the bootstrap. Prints the seconds of each and the ratio of the
// bootstrap to as many single fits.
//
// Usage: compute_bench [bootstrap iterations (default 1000)] [tag-life bootstrap iterations of
// the correction (default: the setting's default)]
#include "bench/bench_util.h"
#include "bench/study_home.h"
#include "bench/triple_study.h"

#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace sorel;

int fail(const std::string& what)
{
    std::fprintf(stderr, "compute_bench: %s\n", what.c_str());
    return 1;
}

// Runs the flags on the manager's thread; the seconds until it finished.
double timedRun(DataMgr& manager, int flags)
{
    bench::Stopwatch watch;
    manager.start(flags);
    manager.wait();
    return watch.seconds();
}

int run(int argc, char** argv)
{
    QTemporaryDir home;
    bench::isolateUserFolders(home.path());
    QCoreApplication app(argc, argv);
    bench::setProgramNames();

    if (!bench::openStudyDatabase(home.filePath(QStringLiteral("study.db"))))
        return fail("cannot open the study database");
    SorelSettings* settings = SorelSettings::instance();
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (argc > 2)
        settings->setValue(TagLifeBootstrapIterationsKey, std::atoi(argv[2]));
    const int tagLifeIterations = settings->value(TagLifeBootstrapIterationsKey).toInt();
    settings->setValue(FullVarianceBootstrapIterationsKey, iterations);
    zor::Random::instance().seed(7);

    // The study, loaded as the application loads it.
    bench::LoadedStudy study;
    if (const char* failed = bench::loadTripleStudy(home.path(), &study))
        return fail(failed);
    const int datasetId = study.datasetId;
    const int tagLifeDatasetId = study.tagLifeDatasetId;

    // The curve is fitted on this thread and handed over, as the tag-life panel does.
    zor::ThreadRunner runner;
    DataMgr manager(&runner);
    manager.setDataset(datasetId);
    bench::Stopwatch watch;
    VitalitySurvivalFunction curve(0);
    curve.fitAndStore(TagLifeDataController().failureTimes(tagLifeDatasetId));
    const double curveSeconds = watch.seconds();
    manager.setSurvivalFunctions({{tagLifeDatasetId, &curve}});

    const int computeFlags = DataMgr::DatasetDependencies | DataMgr::EstimationDependencies |
                             DataMgr::StoredCorrections | DataMgr::ModeledEstimation;
    const double computeSeconds = timedRun(manager, computeFlags);
    if (!manager.modeledEstimates())
        return fail("the Compute run left no modeled estimates: " + runner.errorText());
    const double fitSeconds = timedRun(manager, DataMgr::ModeledEstimation);
    if (!manager.modeledEstimates())
        return fail("the fit left no modeled estimates: " + runner.errorText());
    const double bootstrapSeconds = timedRun(manager, DataMgr::VarianceBootstrap);
    const bool complete = manager.bootstrapper()->isComplete();

    std::printf("Compute: triple-release study, 3 releases x %d fish, 6 sites, %d failure times, "
                "vitality curve\n",
                bench::fishPerRelease, bench::failureTimeCount);
    std::printf("  vitality fit (main thread): %.3f s\n", curveSeconds);
    std::printf("  whole Compute (statistics, release map, correction with %d tag-life bootstrap "
                "iterations, corrected estimates, modeled fit): %.2f s\n",
                tagLifeIterations, computeSeconds);
    std::printf("  modeled fit alone: %.3f s\n", fitSeconds);
    std::printf("  full-variance bootstrap: %d iterations in %.2f s, %s\n", iterations,
                bootstrapSeconds, complete ? "complete" : "NOT complete");
    std::printf("  bootstrap / (%d x modeled fit): %.2f\n", iterations,
                bootstrapSeconds / (iterations * fitSeconds));
    std::printf("  peak memory: %.1f MiB\n", bench::peakMemoryMiB());
    return complete ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const NR3::NRError& e) {
        return fail(e.message);
    }
}
