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
#include "bench/triple_study.h"

#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "framework/db/SqliteDb.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QCoreApplication>
#include <QFile>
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
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA"})
        qputenv(name, QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));

    if (SorelDB::instance()->open(home.filePath(QStringLiteral("study.db")).toStdString()) != 0)
        return fail("cannot open the study database");
    SorelSettings* settings = SorelSettings::instance();
    settings->initDbSettings(SorelDB::instance()->sqliteDb(),
                             SorelDB::instance()->model(SettingsTable));
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (argc > 2)
        settings->setValue(TagLifeBootstrapIterationsKey, std::atoi(argv[2]));
    const int tagLifeIterations = settings->value(TagLifeBootstrapIterationsKey).toInt();
    settings->setValue(StudyTypeKey, TripleReleaseStudy);
    settings->setValue(UsingVirtualReleaseKey, true);
    settings->setValue(FullVarianceBootstrapIterationsKey, iterations);
    zor::Random::instance().seed(7);

    // The study, loaded as the application loads it.
    const QString studyFile = home.filePath(QStringLiteral("triple.csv"));
    const QString timesFile = home.filePath(QStringLiteral("failures.csv"));
    if (!bench::tripleStudy().write(studyFile) || !bench::writeFailureTimes(timesFile))
        return fail("cannot write the input files");
    DataLoader studyLoader;
    studyLoader.setFile(QStringLiteral("triple"), studyFile);
    studyLoader.run();
    const int datasetId = studyLoader.datasetId();
    if (datasetId <= 0)
        return fail("the capture-history load failed");
    GroupsReleasesController().setDefaultGroupReleases(datasetId, TripleReleaseStudy);
    settings->setValue(CurrentDatsetKey, datasetId);
    TagLifeDataLoader timesLoader;
    timesLoader.setFile(QStringLiteral("failures"), timesFile);
    timesLoader.run();
    const int tagLifeDatasetId =
        SorelDB::instance()->sqliteDb()->scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();
    if (tagLifeDatasetId <= 0)
        return fail("the tag-life data load failed");
    BinsController().setDefaultTagLifeDataset(datasetId, tagLifeDatasetId);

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
