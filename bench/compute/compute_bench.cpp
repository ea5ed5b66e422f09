// Speed of a whole "Compute" and of the full-variance bootstrap, run by the data manager on its
// own thread as the application runs them, on the triple-release study of triple_study.h: the
// statistics, the release map, the tag-life correction with a vitality curve (fitted on the
// main thread and handed over), the corrected closed forms and the modeled fit; then a
// modeled fit alone, and the bootstrap. Prints the seconds of each (and of the correction's
// stage within the Compute), the ratio of the bootstrap to as many single fits, and a
// fingerprint of the correction's values.
//
// With --tags T, the same study at 10 sites with T / 4 and T tags: each size is loaded by one
// child process of this program and computed by another, so that each peak memory is the
// Compute's own, next to that of a Compute on an empty study; then a Compute of T tags is
// cancelled 3 s in and the time until its run ends is printed.
//
// Usage: compute_bench [bootstrap iterations (default 1000)] [tag-life bootstrap iterations of
//                      the correction (default: the setting's default)]
//        compute_bench --tags T [tag-life bootstrap iterations]
#include "bench/bench_util.h"
#include "bench/study_home.h"
#include "bench/triple_study.h"

#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "framework/db/SqliteDb.h"
#include "framework/jobs/ThreadRunner.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace sorel;

constexpr int scaledSites = 10;
constexpr int cancelAfterMs = 3000;
constexpr int computeFlags = DataMgr::DatasetDependencies | DataMgr::EstimationDependencies |
                             DataMgr::StoredCorrections | DataMgr::ModeledEstimation;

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

// The seconds of the estimation-dependency stage (the tag-life correction and the corrected
// estimates) of the last run it saw, from the start of that stage to the next stage's (or to the
// run's end), through the data manager's stage hook. Made between runs; read after a wait().
class CorrectionStageClock {
public:
    explicit CorrectionStageClock(DataMgr& manager) : manager_(manager)
    {
        manager_.setStageHook([this](int stage) {
            if (stage == DataMgr::EstimationDependencies) {
                watch_.restart();
                timing_ = true;
            } else if (timing_) {
                seconds_ = watch_.seconds();
                timing_ = false;
            }
        });
    }
    ~CorrectionStageClock() { manager_.setStageHook(nullptr); }
    CorrectionStageClock(const CorrectionStageClock&) = delete;
    CorrectionStageClock& operator=(const CorrectionStageClock&) = delete;
    double seconds() const { return seconds_; }

private:
    DataMgr& manager_;
    bench::Stopwatch watch_;
    bool timing_ = false;
    double seconds_ = 0.0;
};

// Of every factor, variance and covariance of the correction in cell order; 0 without one.
std::uint64_t correctionFingerprint(const DataMgr& manager)
{
    const auto* correction = dynamic_cast<const TagLifeCorrection*>(manager.correction());
    if (!correction)
        return 0;
    std::vector<double> values;
    for (const auto* cells : {&correction->estimates(), &correction->variances()})
        for (const auto& entry : *cells)
            values.push_back(entry.second);
    for (const auto& entry : correction->covariances())
        values.push_back(entry.second);
    return bench::fingerprint(values);
}

// The curve fitted on this thread and handed over, as the tag-life panel does; the seconds of
// the fit.
double handOverCurve(DataMgr& manager, VitalitySurvivalFunction& curve, int tagLifeDatasetId)
{
    bench::Stopwatch watch;
    curve.fitAndStore(TagLifeDataController().failureTimes(tagLifeDatasetId));
    const double seconds = watch.seconds();
    manager.setSurvivalFunctions({{tagLifeDatasetId, &curve}});
    return seconds;
}

int runDefault(const QStringList& args, const QString& home)
{
    if (!bench::openStudyDatabase(QDir(home).filePath(QStringLiteral("study.db"))))
        return fail("cannot open the study database");
    SorelSettings* settings = SorelSettings::instance();
    const int iterations = args.size() > 1 ? args[1].toInt() : 1000;
    if (args.size() > 2)
        settings->setValue(TagLifeBootstrapIterationsKey, args[2].toInt());
    const int tagLifeIterations = settings->value(TagLifeBootstrapIterationsKey).toInt();
    settings->setValue(FullVarianceBootstrapIterationsKey, iterations);
    zor::Random::instance().seed(7);

    // The study, loaded as the application loads it.
    bench::LoadedStudy study;
    if (const char* failed = bench::loadTripleStudy(home, &study))
        return fail(failed);

    zor::ThreadRunner runner;
    DataMgr manager(&runner);
    manager.setDataset(study.datasetId);
    VitalitySurvivalFunction curve(0);
    const double curveSeconds = handOverCurve(manager, curve, study.tagLifeDatasetId);

    double computeSeconds = 0.0;
    double correctionSeconds = 0.0;
    {
        const CorrectionStageClock correctionStage(manager);
        computeSeconds = timedRun(manager, computeFlags);
        correctionSeconds = correctionStage.seconds();
    }
    if (!manager.modeledEstimates())
        return fail("the Compute run left no modeled estimates: " + runner.errorText());
    const std::uint64_t results = correctionFingerprint(manager);
    const double fitSeconds = timedRun(manager, DataMgr::ModeledEstimation);
    if (!manager.modeledEstimates())
        return fail("the fit left no modeled estimates: " + runner.errorText());
    const double bootstrapSeconds = timedRun(manager, DataMgr::VarianceBootstrap);
    const bool complete = manager.bootstrapper()->isComplete();

    std::printf("Compute: triple-release study, 3 releases x %d fish, 6 sites, %d failure times, "
                "vitality curve (load average %.1f)\n",
                bench::fishPerRelease, bench::failureTimeCount, bench::loadAverage());
    std::printf("  vitality fit (main thread): %.3f s\n", curveSeconds);
    std::printf("  whole Compute (statistics, release map, correction with %d tag-life bootstrap "
                "iterations, corrected estimates, modeled fit): %.2f s, correction %016llx\n",
                tagLifeIterations, computeSeconds, static_cast<unsigned long long>(results));
    std::printf("  of it the correction's stage (correction and corrected estimates): %.3f s\n",
                correctionSeconds);
    std::printf("  modeled fit alone: %.3f s\n", fitSeconds);
    std::printf("  full-variance bootstrap: %d iterations in %.2f s, %s\n", iterations,
                bootstrapSeconds, complete ? "complete" : "NOT complete");
    std::printf("  bootstrap / (%d x modeled fit): %.2f\n", iterations,
                bootstrapSeconds / (iterations * fitSeconds));
    std::printf("  peak memory: %.1f MiB\n", bench::peakMemoryMiB());
    return complete ? 0 : 1;
}

// ---------------------------------------------------------------------------- --tags

// Child: writes the study of tags tags and loads it into the study database in folder.
int loadChild(const QString& folder, int tags)
{
    if (!bench::openStudyDatabase(QDir(folder).filePath(QStringLiteral("study.db"))))
        return fail("cannot open the study database");
    bench::LoadedStudy study;
    if (const char* failed =
            bench::loadTripleStudy(folder, bench::tripleStudy(tags, scaledSites), &study))
        return fail(failed);
    std::printf("file %lld\n",
                static_cast<long long>(QFileInfo(bench::tripleStudyFile(folder)).size()));
    return 0;
}

// Child: a Compute on the study database in folder, as the application runs it (or, without
// a loaded study, on an empty one); with cancel, cancelled cancelAfterMs into the run.
int computeChild(const QString& folder, int tagLifeIterations, bool cancel)
{
    if (!bench::openStudyDatabase(QDir(folder).filePath(QStringLiteral("study.db"))))
        return fail("cannot open the study database");
    SorelSettings* settings = SorelSettings::instance();
    if (tagLifeIterations > 0)
        settings->setValue(TagLifeBootstrapIterationsKey, tagLifeIterations);
    zor::Random::instance().seed(7);
    const int datasetId = settings->value(CurrentDatsetKey).toInt();
    const int tagLifeDatasetId =
        SorelDB::instance()->sqliteDb()->scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();

    zor::ThreadRunner runner;
    DataMgr manager(&runner);
    VitalitySurvivalFunction curve(0);
    if (datasetId > 0 && tagLifeDatasetId > 0) {
        manager.setDataset(datasetId);
        handOverCurve(manager, curve, tagLifeDatasetId);
    }
    const CorrectionStageClock correctionStage(manager);
    bench::Stopwatch watch;
    manager.start(computeFlags);
    double latency = 0.0;
    if (cancel && !manager.wait(cancelAfterMs)) {
        bench::Stopwatch cancelWatch;
        manager.cancel();
        manager.wait();
        latency = cancelWatch.seconds();
    } else {
        manager.wait();
    }
    const double seconds = watch.seconds();
    if (datasetId > 0 && !cancel && !manager.modeledEstimates())
        return fail("the Compute run left no modeled estimates: " + runner.errorText());
    std::printf("seconds %.3f\ncorrection %.3f\npeak %.1f\nlatency %.3f\nresults %016llx\n",
                seconds, correctionStage.seconds(), bench::peakMemoryMiB(), latency,
                static_cast<unsigned long long>(correctionFingerprint(manager)));
    return 0;
}

QString runChild(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("compute_bench %s failed", qPrintable(arguments.join(QLatin1Char(' '))));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString textOf(const QString& output, const QString& key)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(' ')))
            return line.mid(key.size() + 1);
    }
    qFatal("no %s in: %s", qPrintable(key), qPrintable(output));
    return QString();
}

double valueOf(const QString& output, const QString& key)
{
    return textOf(output, key).toDouble();
}

// A fresh folder with the study of tags tags loaded (none for 0); the study file's size.
double loadStudy(const QString& folder, int tags)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (tags == 0)
        return 0.0;
    const QString output =
        runChild({QStringLiteral("--load-child"), folder, QString::number(tags)});
    return valueOf(output, QStringLiteral("file"));
}

int runScaled(const QStringList& args, const QString& work)
{
    const int tags = args[2].toInt();
    const QString iterations = args.size() > 3 ? args[3] : QStringLiteral("0");
    std::printf("Compute of the triple-release study at %d sites, vitality curve, every core\n",
                scaledSites);
    double emptyPeak = 0.0;
    for (const int size : {0, tags / 4, tags}) {
        const QString folder = QDir(work).filePath(QStringLiteral("study_%1").arg(size));
        const double fileBytes = loadStudy(folder, size);
        const double load = bench::loadAverage();
        const QString output = runChild({QStringLiteral("--compute-child"), folder, iterations});
        const double seconds = valueOf(output, QStringLiteral("seconds"));
        const double peak = valueOf(output, QStringLiteral("peak"));
        if (size == 0) {
            emptyPeak = peak;
            std::printf("  empty study: %.2f s, peak memory %.1f MiB (load average %.1f)\n",
                        seconds, peak, load);
            continue;
        }
        std::printf("  %d tags (%.1f MiB file): Compute %.2f s (the correction's stage %.2f s), "
                    "peak memory %.1f MiB, %.2f KiB per tag above the empty study (load average "
                    "%.1f), correction %s\n",
                    size, fileBytes / 1048576.0, seconds,
                    valueOf(output, QStringLiteral("correction")), peak,
                    (peak - emptyPeak) * 1024.0 / size, load,
                    qPrintable(textOf(output, QStringLiteral("results"))));
    }
    const QString folder = QDir(work).filePath(QStringLiteral("study_%1").arg(tags));
    const double load = bench::loadAverage();
    const QString output =
        runChild({QStringLiteral("--compute-child"), folder, iterations, QStringLiteral("cancel")});
    if (valueOf(output, QStringLiteral("seconds")) * 1000.0 < cancelAfterMs)
        std::printf("  Cancel %.1f s into the %d-tag Compute: the run had ended after %.2f s (load "
                    "average %.1f)\n",
                    cancelAfterMs / 1000.0, tags, valueOf(output, QStringLiteral("seconds")), load);
    else
        std::printf("  Cancel %.1f s into the %d-tag Compute: the run ended %.2f s later (load "
                    "average %.1f)\n",
                    cancelAfterMs / 1000.0, tags, valueOf(output, QStringLiteral("latency")), load);
    return 0;
}

int run(int argc, char** argv)
{
    const bool child = argc > 1 && std::string(argv[1]).find("-child") != std::string::npos;
    const bench::BenchProcess process(argc, argv, !child);
    const QStringList args = QCoreApplication::arguments();
    if (child && args[1] == QLatin1String("--load-child") && args.size() == 4)
        return loadChild(args[2], args[3].toInt());
    if (child && args[1] == QLatin1String("--compute-child") && args.size() >= 4)
        return computeChild(args[2], args[3].toInt(), args.size() > 4);
    if (args.size() > 2 && args[1] == QLatin1String("--tags"))
        return runScaled(args, process.home());
    return runDefault(args, process.home());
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
