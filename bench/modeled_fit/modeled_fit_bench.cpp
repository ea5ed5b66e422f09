// Speed of a modeled fit of a single-release study as the data manager runs it: reading the
// design's statistics from the study database, building the likelihood, fitting it and its
// covariance. The study: one release of 2,000 fish at 5 detection sites, tag-life corrections
// off (factors of one). The goal is 5 ms for the whole, statistics included.
//
// Usage: modeled_fit_bench [fish (default 2000)] [repetitions (default 20)]
#include "bench/bench_util.h"
#include "bench/point_fit.h"
#include "bench/study_home.h"
#include "tests/estimation/modeled/SimulatedStudy.h"

#include "estimation/likelihood/SingleReleaseLikelihood.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TagLifeCorrectionFixedAtOne.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace sorel;

namespace {

constexpr double goalMs = 5.0;

int fail(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    return 1;
}

// Each list holds one entry per site in the same order, so adding or removing a site means
// changing all four lists together. The seed is fixed so that runs with the same number of fish
// can be compared by their estimates fingerprint.
SimulatedStudy singleStudy(int fish)
{
    SimulatedStudy s;
    s.sites = {QStringLiteral("Dam"), QStringLiteral("Spill"), QStringLiteral("Bend"),
               QStringLiteral("Ferry"), QStringLiteral("Estuary")};
    s.survival = {0.97, 0.95, 0.9, 0.92, 0.93};
    s.detection = {0.95, 0.85, 0.8, 0.75, 0.85};
    s.travelDays = {1.5, 2.0, 2.5, 3.0, 3.5};
    s.releases = {{QStringLiteral("R1"), {{QStringLiteral("L1"), fish}}, 0}};
    s.seed = 20261219;
    return s;
}

// Takes a copy, so sorting leaves the caller's rounds in order. It picks the element at size / 2,
// which for an even count is the upper of the two middle ones: 20 rounds give index 10, the 11th
// smallest. The vector must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const bench::BenchProcess process(argc, argv);
    const int fish = argc > 1 ? std::atoi(argv[1]) : 2000;
    // At least one round is run, since median() needs a value; "0" or text that is not a number
    // makes atoi return 0, which becomes 1.
    const int repetitions = std::max(argc > 2 ? std::atoi(argv[2]) : 20, 1);

    if (!bench::openStudyDatabase(process.filePath(QStringLiteral("study.db"))))
        return fail("cannot open the study database");
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(StudyTypeKey, SingleReleaseStudy);
    settings->setValue(UsingVirtualReleaseKey, false);

    const QString studyFile = process.filePath(QStringLiteral("single.csv"));
    if (!singleStudy(fish).write(studyFile))
        return fail("cannot write the study file");
    // The load runs once on this thread, ahead of the timed loop, so it counts in none of the
    // medians. The id is read only after run(), and zero or less is taken as a failed load.
    DataLoader loader;
    loader.setFile(QStringLiteral("single"), studyFile);
    loader.run();
    const int datasetId = loader.datasetId();
    if (datasetId <= 0)
        return fail("the capture-history load failed");
    GroupsReleasesController().setDefaultGroupReleases(datasetId, SingleReleaseStudy);
    settings->setValue(CurrentDatsetKey, datasetId);

    std::printf("Modeled fit of a single-release study, %d fish, 5 sites, %d repetitions "
                "(medians)\n",
                fish, repetitions);
    const TagLifeCorrectionFixedAtOne correction;
    std::vector<double> statisticsMs, buildMs, fitMs, totalMs;
    int parameterCount = 0;
    bool covariance = true;
    std::uint64_t estimates = 0;
    // Every round reads the statistics and builds the likelihood anew, because the goal covers the
    // whole path from database to covariance. Restarting the watch between stages gives each its
    // own time.
    for (int r = 0; r < repetitions; ++r) {
        bench::Stopwatch watch;
        const SingleReleaseStatistics statistics(datasetId, false);
        const SingleReleaseMapDb releaseMap(datasetId, false);
        statisticsMs.push_back(watch.seconds() * 1e3);
        watch.restart();
        SingleReleaseLikelihood likelihood(datasetId, false, releaseMap, statistics, correction);
        parameterCount = likelihood.parameterCount();
        // Setting up the fit counts as build time, so the last stage times run() alone.
        bench::PointFit fit(likelihood);
        buildMs.push_back(watch.seconds() * 1e3);
        watch.restart();
        fit.estimator.run();
        fitMs.push_back(watch.seconds() * 1e3);
        // A single round without a covariance turns the reported answer to "no" for the whole run.
        covariance = covariance && fit.estimator.covarianceComputed();
        // The estimates and their covariance, bit for bit.
        std::vector<double> cells = fit.parameters;
        // With n parameters this appends n * n covariance values after the n estimates. It runs
        // after the last stage was recorded, so it adds nothing to the times.
        for (int i = 0; i < parameterCount; ++i)
            for (int j = 0; j < parameterCount; ++j)
                cells.push_back(fit.covariance(i, j));
        // Overwritten each round, so the printed fingerprint is that of the last one.
        estimates = bench::fingerprint(cells);
        totalMs.push_back(statisticsMs.back() + buildMs.back() + fitMs.back());
    }
    std::printf("  %d parameters, covariance %s, estimates fingerprint %016llx\n", parameterCount,
                covariance ? "yes" : "no", static_cast<unsigned long long>(estimates));
    std::printf("  statistics and release map %.3f ms, likelihood %.3f ms, fit and covariance "
                "%.3f ms\n",
                median(statisticsMs), median(buildMs), median(fitMs));
    // The median of the totals need not equal the sum of the stage medians. Two stages taking (1,
    // 1), (2, 9) and (9, 2) ms have medians of 2 and 2, but their totals 2, 11 and 11 have a
    // median of 11. A ratio below 1 meets the goal: 4 ms prints 0.80.
    std::printf("  whole modeled fit %.3f ms: %.2f of the %.1f ms goal\n", median(totalMs),
                median(totalMs) / goalMs, goalMs);
    std::printf("  peak memory %.1f MiB\n", bench::peakMemoryMiB());
    return 0;
}
