// Speed of one tag-life correction run: the point factors, the tag-life bootstrap and the full
// bootstrap (each refitting the curve once per replicate), the combination and the stored
// tables, as the data manager's estimation-dependency stage runs it.
//
// The study: a triple design of 3 releases x 1,000 fish (V1, R2, R3) at 6 detection sites,
// one lot per release, and one tag-life dataset of 80 failure times, fitted in turn with the
// Weibull 2-parameter and the vitality curve. Default 1000 bootstrap iterations per bootstrap.
//
// Each curve runs on one thread and on every core from the same seed; the two must agree to the
// last bit. Prints the ratio of the two times against the goal (7 on 8 threads, 11 on 15, 0.73
// times the threads otherwise) and where the time goes, the refits each run made for the ones
// it kept (both bootstraps keep `iterations` each), the machine's load average and how far the
// machine let the same refits scale just before and after, sharing nothing.
//
// Usage: taglife_bench [iterations (default 1000)] [fish per release (default 1000)]
//                      [threads (default every core)] [curve: weibull, vitality or both (default)]
#include "bench/bench_util.h"
#include "bench/counting_curve.h"
#include "bench/independent_refits.h"
#include "bench/study_home.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "estimation/taglife/TripleReleaseTagLifeCorrection.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"
#include "framework/db/SqliteDb.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeCorrectionsController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

constexpr int siteCount = 6;
constexpr int failureTimeCount = 80;
// The vitality run's median before the bootstraps used more than one core (same kind of
// machine, 8 cores), and the goal set for it.
constexpr double referenceSeconds = 15.9;
constexpr double goalSeconds = 3.2;

// A small deterministic generator, so every run builds the same study.
class Uniform {
public:
    explicit Uniform(unsigned long long seed) : state_(seed) {}
    double next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return ((state_ >> 11) + 0.5) / 9007199254740992.0;
    }

private:
    unsigned long long state_;
};

QString date(int day, int minutes)
{
    return QStringLiteral("2010-4-%1 %2:%3:0")
        .arg(day + minutes / 1440)
        .arg(minutes % 1440 / 60)
        .arg(minutes % 60);
}

// V1 fish pass every site, R2 and R3 fish are released below the first two; each site detects
// a passing fish with probability 0.85; site k is reached about 2k days after release.
void writeStudy(const QString& path, int fishPerRelease, Uniform& random)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Text);
    QTextStream out(&file);
    out << "Release,Lot,Tag,Activation,Released";
    for (int k = 1; k <= siteCount; ++k)
        out << ",S" << k;
    for (int k = 1; k <= siteCount; ++k)
        out << ",S" << k << " time";
    out << "\n";
    const char* releases[] = {"V", "R2", "R3"};
    int tag = 0;
    for (int r = 0; r < 3; ++r) {
        for (int i = 0; i < fishPerRelease; ++i) {
            QStringList codes;
            QStringList dates;
            int minutes = 0;
            for (int k = 1; k <= siteCount; ++k) {
                minutes += static_cast<int>(1440 * (1.5 + random.next()));
                const bool passes = r == 0 || k > 2;
                const bool detected = passes && random.next() < 0.85;
                codes << (detected ? "1" : "0");
                dates << (detected ? date(2, minutes) : QString());
            }
            out << releases[r] << ",L" << releases[r] << ",T" << ++tag
                << ",2010-4-1 0:0:0,2010-4-2 0:0:0," << codes.join(',') << ',' << dates.join(',')
                << "\n";
        }
    }
}

// Failure times of a Weibull of shape 2.5 and scale 60 days.
QVector<double> weibullTimes(Uniform& random)
{
    QVector<double> times;
    for (int i = 0; i < failureTimeCount; ++i)
        times.append(std::round(6000.0 * std::pow(-std::log(random.next()), 1 / 2.5)) / 100.0);
    return times;
}

double standardNormal(Uniform& random)
{
    return std::sqrt(-2.0 * std::log(random.next())) * std::cos(6.283185307179586 * random.next());
}

// Failure times of a vitality process: initial vitality 1 + 0.25 Z drifting down at 0.03 a day
// with diffusion 0.03 (the first passage through 0 is inverse Gaussian), and accidents at
// 0.005 a day.
QVector<double> vitalityTimes(Uniform& random)
{
    const double r = 0.03, s = 0.03, k = 0.005, u = 0.25;
    QVector<double> times;
    while (times.size() < failureTimeCount) {
        const double v = 1.0 + u * standardNormal(random);
        if (v <= 0.0)
            continue;
        const double mean = v / r;
        const double shape = v * v / (s * s);
        const double y = std::pow(standardNormal(random), 2);
        const double x = mean + mean * mean * y / (2 * shape) -
                         mean / (2 * shape) * std::sqrt(4 * mean * shape * y + mean * mean * y * y);
        const double wear = random.next() <= mean / (mean + x) ? x : mean * mean / x;
        const double accident = -std::log(random.next()) / k;
        times.append(std::round(100.0 * std::min(wear, accident)) / 100.0);
    }
    return times;
}

// A tag-life dataset of the times, with every bin mapped to it.
int addTagLifeDataset(const QVector<double>& times)
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    db->exec("INSERT INTO tag_life_datasets (name, survival_curve, truncation_count, "
             "estimates_exist) VALUES ('tags', 'none', -1, 0)");
    const int id = db->scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();
    for (double time : times)
        db->exec("INSERT INTO tag_life_data (tag_life_dataset_id, time) VALUES (?, ?)", {id, time});
    db->exec("UPDATE bins SET tag_life_dataset_id = " + std::to_string(id));
    return id;
}

struct CorrectionRun {
    double seconds = 0.0;
    // Summed over the threads.
    double refitSeconds = 0.0;
    sorel::TagLifeCorrection::CellMap estimates;
    sorel::TagLifeCorrection::CellMap variances;
    sorel::TagLifeCorrection::PairMap covariances;

    bool sameValues(const CorrectionRun& other) const
    {
        return estimates == other.estimates && variances == other.variances &&
               covariances == other.covariances;
    }
    // Of every factor, variance and covariance in cell order.
    std::uint64_t fingerprint() const
    {
        std::vector<double> values;
        for (const auto* cells : {&estimates, &variances})
            for (const auto& entry : *cells)
                values.push_back(entry.second);
        for (const auto& entry : covariances)
            values.push_back(entry.second);
        return bench::fingerprint(values);
    }
};

// One computing run from the seed 1 on the given number of threads.
CorrectionRun runCorrection(sorel::SurvivalFunction& curve, bench::RefitCounts& refits,
                            int tagLifeDataset, int datasetId, int threads, int iterations)
{
    sorel::setBootstrapThreadCount(threads);
    refits.reset();
    zor::Random::instance().seed(1);
    TagLifeCorrectionsController().clear();
    const sorel::SorelEnvironmentDb environment(datasetId);
    const sorel::TripleReleaseStatistics statistics(datasetId);
    const sorel::TripleReleaseMapDb map(datasetId);
    sorel::TripleReleaseTagLifeCorrection correction(statistics, environment, map);
    sorel::SurvivalFunctionMap functions;
    functions[tagLifeDataset] = &curve;
    bench::Stopwatch watch;
    correction.run(functions, sorel::CorrectionSettings::current(datasetId));
    CorrectionRun result{watch.seconds(), refits.seconds(), correction.estimates(),
                         correction.variances(), correction.covariances()};
    if (iterations == 1)
        return result;
    std::printf("  %d thread(s): %.3f s (%zu cells, %zu pairs, complete %s, results %016llx); "
                "%ld refits made (%ld failed) for %d kept\n",
                threads, result.seconds, correction.cells().size(), correction.pairs().size(),
                correction.isComplete() ? "yes" : "no",
                static_cast<unsigned long long>(result.fingerprint()), refits.made.load(),
                refits.failed.load(), 2 * iterations);
    return result;
}

// Where the time of the run on several threads goes, against the goal.
void printGoal(const CorrectionRun& one, const CorrectionRun& all, const CorrectionRun& serial,
               int threads)
{
    const double goal = bench::bootstrapScalingGoal(threads);
    const double ratio = one.seconds / all.seconds;
    std::printf("  goal: %.2f times on %d threads, reached %.2f: %s\n", goal, threads, ratio,
                ratio >= goal ? "met" : "missed");
    // A run of one iteration is the part that the threads do not share out (the point
    // factors, the tables read and stored, the transaction).
    const double rest = one.seconds - serial.seconds - one.refitSeconds;
    const double ideal = serial.seconds + (one.refitSeconds + rest) / threads;
    std::printf("  where the time goes: serial part %.3f s (a run of one iteration; alone it "
                "caps the ratio at %.1f); refits %.3f s on one thread, %.3f s summed over %d "
                "threads (%.2f times as long); the attempts' other work (factors, fish draws) "
                "%.3f s on one thread; shared out perfectly %.3f s, measured %.3f s\n",
                serial.seconds, one.seconds / serial.seconds, one.refitSeconds, all.refitSeconds,
                threads, all.refitSeconds / one.refitSeconds, rest, ideal, all.seconds);
}

double secondsPerFit(sorel::SurvivalFunction& curve, const QVector<double>& times, int fits)
{
    bench::Stopwatch watch;
    for (int i = 0; i < fits; ++i)
        curve.fit(times);
    const double seconds = watch.seconds() / fits;
    curve.restore();
    return seconds;
}

} // namespace

int run(int argc, char** argv);

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const NR3::NRError& error) {
        std::fprintf(stderr, "numerical error: %s\n", error.message);
        return 1;
    }
}

int run(int argc, char** argv)
{
    const bench::BenchProcess process(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int iterations = args.size() > 1 ? args[1].toInt() : 1000;
    const int fishPerRelease = args.size() > 2 ? args[2].toInt() : 1000;
    const int cores = args.size() > 3 ? args[3].toInt() : sorel::bootstrapThreadCount();
    const QString only = args.size() > 4 ? args[4] : QStringLiteral("both");

    QTemporaryDir work;
    if (!bench::openStudyDatabase(work.filePath(QStringLiteral("study.db"))))
        qFatal("cannot open the study database");
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);
    settings->setValue(sorel::UsingVirtualReleaseKey, true);
    settings->setValue(sorel::TagLifeBootstrapIterationsKey, iterations);

    Uniform random(7);
    const QString csv = work.filePath(QStringLiteral("study.csv"));
    writeStudy(csv, fishPerRelease, random);
    DataLoader loader;
    loader.setFile(QStringLiteral("study"), csv);
    loader.run();
    const int datasetId = loader.datasetId();
    if (datasetId <= 0)
        qFatal("the study did not load: %s", qPrintable(loader.errorMessage()));
    GroupsReleasesController().setDefaultGroupReleases(datasetId, sorel::TripleReleaseStudy);
    settings->setValue(sorel::CurrentDatsetKey, datasetId);

    std::printf("Tag-life correction of a triple study, 3 releases x %d fish, %d sites, %d "
                "failure times, %d iterations per bootstrap\n",
                fishPerRelease, siteCount, failureTimeCount, iterations);
    // The failure times do not depend on the study's size.
    Uniform failures(11);
    bench::RefitCounts refits;
    bench::CountingCurve<sorel::Weibull2ParamSurvivalFunction> weibull(0, refits);
    bench::CountingCurve<sorel::VitalitySurvivalFunction> vitality(0, refits);
    using MakeCurve = std::unique_ptr<sorel::SurvivalFunction> (*)();
    const struct {
        sorel::SurvivalFunction* curve;
        QVector<double> times;
        const char* name;
        MakeCurve makeCurve;
    } runs[] = {{&weibull, weibullTimes(failures), "weibull",
                 bench::freshCurve<sorel::Weibull2ParamSurvivalFunction>},
                {&vitality, vitalityTimes(failures), "vitality",
                 bench::freshCurve<sorel::VitalitySurvivalFunction>}};
    for (const auto& run : runs) {
        if (only != QLatin1String("both") && only != QLatin1String(run.name))
            continue;
        const int tagLifeDataset = addTagLifeDataset(run.times);
        run.curve->fitAndStore(run.times);
        std::printf("\n%s curve:\n", qPrintable(run.curve->name()));
        const double perFit = secondsPerFit(*run.curve, run.times, 50);
        std::printf("  %.2f ms per refit alone, %.3f s of refits on one thread\n", perFit * 1e3,
                    2.0 * iterations * perFit);
        const double loadBefore = bench::loadAverage();
        const double machineBefore = bench::independentRefitRatio(cores, run.makeCurve, run.times);
        const CorrectionRun one =
            runCorrection(*run.curve, refits, tagLifeDataset, datasetId, 1, iterations);
        const CorrectionRun all =
            runCorrection(*run.curve, refits, tagLifeDataset, datasetId, cores, iterations);
        const double machineAfter = bench::independentRefitRatio(cores, run.makeCurve, run.times);
        std::printf("  ratio (1 thread / %d threads): %.2f, identical: %s; load average (1 "
                    "minute) before and after: %.2f, %.2f\n",
                    cores, one.seconds / all.seconds, all.sameValues(one) ? "yes" : "no",
                    loadBefore, bench::loadAverage());
        settings->setValue(sorel::TagLifeBootstrapIterationsKey, 1);
        const CorrectionRun serial =
            runCorrection(*run.curve, refits, tagLifeDataset, datasetId, cores, 1);
        settings->setValue(sorel::TagLifeBootstrapIterationsKey, iterations);
        // The goal is the vitality run's; the Weibull run's figures show the same split.
        printGoal(one, all, serial, cores);
        std::printf(
            "  the machine just before and after: refits on %d threads at once, each "
            "with a curve of its own, did %.2f and %.2f times the work of one thread alone; "
            "the run's ratio is %.2f times their mean\n",
            cores, machineBefore, machineAfter,
            one.seconds / all.seconds / ((machineBefore + machineAfter) / 2));
        if (run.curve == &vitality)
            std::printf("  vitality run on every core: %.3f s, %.2f times faster than the "
                        "reference %.1f s (goal %.1f s)\n",
                        all.seconds, referenceSeconds / all.seconds, referenceSeconds, goalSeconds);
    }
    std::printf("\npeak memory %.1f MiB\n", bench::peakMemoryMiB());
    return 0;
}
