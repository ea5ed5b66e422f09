// Speed of the variance bootstrap of the modeled estimates on a triple-release study: three
// releases (V1, R2, R3) of 1,000 simulated fish each, six detection sites, tags that fail, a
// vitality curve fitted to 80 failure times mapped to every bin, and its tag-life correction.
// The bootstrap runs as the data manager runs it (the point fit first), on one thread and then
// on every core (or the thread count given) from the same generator state. Prints the seconds
// of both, their ratio, whether every result and the generator's position afterwards are
// identical, the refits each run made for the ones it kept, the ratio against the goal (7 on 8
// threads, 11 on 15, 0.73 times the threads otherwise) and where the time goes, the machine's
// load average; for the one-thread run the seconds per bootstrap iteration, split into the
// tag-life replicate and the refit, the likelihood evaluations per iteration and the seconds per
// evaluation, and the heap allocations per evaluation (counted by this program's operator new);
// how far the machine let the curve's refits scale just before and after, sharing nothing.
//
// Usage: variance_bootstrap_bench [iterations (default 100)] [tag-life bootstrap iterations of
// the correction (default 100)] [threads (default every core)]
#include "bench/bench_util.h"
#include "bench/counting_curve.h"
#include "bench/independent_refits.h"
#include "bench/point_fit.h"
#include "bench/study_home.h"
#include "bench/triple_study.h"
#include "tests/support/AllocationCounter.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/jobs/CorrectionReplicatorI.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/likelihood/GroupLogLikelihood.h"
#include "estimation/likelihood/ParameterMap.h"
#include "estimation/likelihood/TripleReleaseLikelihood.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "estimation/taglife/TripleReleaseTagLifeCorrection.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "framework/db/SqliteDb.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using namespace sorel;

using bench::failureTimeCount;
using bench::fishPerRelease;

// Counts the likelihood's evaluations: it reads the factor at the last site of the first
// group once per evaluation.
class CountingCorrection : public TagLifeCorrectionI {
public:
    CountingCorrection(const TagLifeCorrectionI& source, int lastSite)
        : source_(source), lastSite_(lastSite)
    {
    }
    double correction(int release, int bin, int site) const override
    {
        if (release == 0 && bin == 0 && site == lastSite_)
            ++evaluations;
        return source_.correction(release, bin, site);
    }
    double correctionVariance(int r, int b, int s) const override
    {
        return source_.correctionVariance(r, b, s);
    }
    double correctionCovariance(int r1, int b1, int s1, int r2, int b2, int s2) const override
    {
        return source_.correctionCovariance(r1, b1, s1, r2, b2, s2);
    }
    bool isComplete() const override { return source_.isComplete(); }

    mutable long evaluations = 0;

private:
    const TagLifeCorrectionI& source_;
    int lastSite_;
};

// Times the replicate operations of the correction when they run one at a time; with several
// threads the bootstrap uses the correction's split-up operations.
class TimedReplicates : public CorrectionReplicatorI {
public:
    explicit TimedReplicates(TagLifeCorrection& correction) : correction_(correction) {}
    void saveEstimates() override { correction_.saveEstimates(); }
    bool replicateAll(zor::RandomGenerator& generator, QString& failureText) override
    {
        bench::Stopwatch watch;
        const bool ok = correction_.replicateAll(generator, failureText);
        seconds += watch.seconds();
        ++calls;
        failures += ok ? 0 : 1;
        return ok;
    }
    void restoreEstimates() override { correction_.restoreEstimates(); }
    TagLifeCorrection* splitCorrection() override { return &correction_; }

    double seconds = 0.0;
    int calls = 0;
    int failures = 0;

private:
    TagLifeCorrection& correction_;
};

// Every value a bootstrap run leaves, and the generator's next draws after it.
std::vector<double> results(const VarianceBootstrapper& bootstrapper, int rows, int reaches)
{
    std::vector<double> values{bootstrapper.isComplete() ? 1.0 : 0.0, bootstrapper.fullVariance()};
    for (int g = 0; g < rows; ++g) {
        for (int j = 1; j <= reaches; ++j) {
            values.push_back(bootstrapper.survivalFullVariance(g, j));
            values.push_back(bootstrapper.cumulativeSurvivalFullVariance(g, j));
        }
    }
    zor::RandomGenerator after = zor::Random::instance().state();
    for (int i = 0; i < 4; ++i)
        values.push_back(static_cast<double>(after.next()));
    return values;
}

bool identical(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0)
            return false;
    }
    return true;
}

int fail(const char* what)
{
    std::fprintf(stderr, "variance_bootstrap_bench: %s\n", what);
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
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 100;
    const int tagLifeIterations = argc > 2 ? std::atoi(argv[2]) : 100;
    const int threads = argc > 3 ? std::atoi(argv[3]) : 0;

    zor::Random::instance().seed(7);

    // The study, loaded as the application loads it.
    bench::LoadedStudy study;
    if (const char* failed = bench::openTripleStudy(process.home(), tagLifeIterations, &study))
        return fail(failed);
    const int datasetId = study.datasetId;
    const int tagLifeDatasetId = study.tagLifeDatasetId;

    // The fitted curve, the correction and the point fit, as the data manager builds them.
    bench::Stopwatch setup;
    bench::RefitCounts refits;
    bench::CountingCurve<VitalitySurvivalFunction> curve(0, refits);
    curve.fitAndStore(bench::failureTimes());
    SurvivalFunctionMap functions;
    functions[tagLifeDatasetId] = &curve;
    const TripleReleaseStatistics statistics(datasetId);
    const SorelEnvironmentDb environment(datasetId);
    const TripleReleaseMapDb releaseMap(datasetId);
    TripleReleaseTagLifeCorrection correction(statistics, environment, releaseMap);
    correction.run(functions, CorrectionSettings::current(datasetId));
    const double correctionSeconds = setup.seconds();

    TripleReleaseLikelihood probe(datasetId, releaseMap, statistics, correction);
    CountingCorrection counted(correction, probe.group(0).occasionCount());
    TripleReleaseLikelihood likelihood(datasetId, releaseMap, statistics, counted);
    bench::PointFit fit(likelihood);
    setup.restart();
    fit.estimator.run();
    const double fitSeconds = setup.seconds();
    const long fitEvaluations = counted.evaluations;
    if (!fit.estimator.covarianceComputed())
        return fail("the point fit failed");

    // The bootstrap on one thread, then on every core from the same generator state.
    const int rows = likelihood.parameterMap().groupCount();
    const int reaches = likelihood.parameterMap().occasionCount();
    const zor::RandomGenerator start = zor::Random::instance().state();
    auto timed = std::make_unique<TimedReplicates>(correction);
    TimedReplicates* replicates = timed.get();
    VarianceBootstrapper bootstrapper(nullptr);
    bootstrapper.setInputs(&likelihood, std::move(timed));
    bootstrapper.setIterations(iterations);
    counted.evaluations = 0;
    refits.reset();
    // The count the run on every core takes (threads 0: every core).
    setBootstrapThreadCount(threads);
    const int threadCount = bootstrapThreadCount();
    setBootstrapThreadCount(1);
    const double loadBefore = bench::loadAverage();
    const double machineBefore = bench::independentRefitRatio(
        threadCount, bench::freshCurve<VitalitySurvivalFunction>, bench::failureTimes());
    bench::Stopwatch watch;
    bootstrapper.run();
    const double bootstrapSeconds = watch.seconds();
    const long bootstrapEvaluations = counted.evaluations;
    const std::vector<double> oneThread = results(bootstrapper, rows, reaches);
    const long oneThreadRefits = refits.made;
    const long oneThreadFailedRefits = refits.failed;
    const double oneThreadRefitSeconds = refits.seconds();
    refits.reset();

    setBootstrapThreadCount(threadCount);
    zor::Random::instance().setState(start);
    VarianceBootstrapper parallel(nullptr);
    parallel.setInputs(&likelihood, &correction);
    parallel.setIterations(iterations);
    watch.restart();
    parallel.run();
    const double parallelSeconds = watch.seconds();
    const double loadAfter = bench::loadAverage();
    const double machineAfter = bench::independentRefitRatio(
        threadCount, bench::freshCurve<VitalitySurvivalFunction>, bench::failureTimes());
    const bool same = identical(oneThread, results(parallel, rows, reaches));
    const long parallelRefits = refits.made;
    const long parallelFailedRefits = refits.failed;
    const double parallelRefitSeconds = refits.seconds();

    // What the threads do not share out: a run of one iteration on as many threads (the
    // workers' copies of the likelihood and curves, the sums).
    VarianceBootstrapper single(nullptr);
    single.setInputs(&likelihood, &correction);
    single.setIterations(1);
    watch.restart();
    single.run();
    const double serialSeconds = watch.seconds();

    // Evaluations alone, at the estimates, with their heap allocations counted.
    const int probes = 100000;
    double sink = 0.0;
    allocation_counter::start();
    watch.restart();
    for (int i = 0; i < probes; ++i)
        sink += likelihood.value(fit.parameters);
    const double evaluationSeconds = watch.seconds() / probes;
    const long allocations = allocation_counter::stop();

    std::printf("Variance bootstrap: triple-release study, 3 releases x %d fish, %d sites, %d "
                "failure times, vitality curve\n",
                fishPerRelease, 6, failureTimeCount);
    std::printf("  likelihood: %d parameters, %d groups\n", likelihood.parameterCount(),
                likelihood.groupCount());
    std::printf("  set-up: vitality fit and correction (%d tag-life bootstrap iterations) %.2f s; "
                "point fit with covariance %.3f s (%ld evaluations)\n",
                tagLifeIterations, correctionSeconds, fitSeconds, fitEvaluations);
    std::printf("  bootstrap: %d iterations in %.2f s on 1 thread, %s\n", iterations,
                bootstrapSeconds, bootstrapper.isComplete() ? "complete" : "NOT complete");
    std::printf("  bootstrap: %d iterations in %.2f s on %d threads, %s\n", iterations,
                parallelSeconds, threadCount, parallel.isComplete() ? "complete" : "NOT complete");
    std::printf("  ratio (1 thread / %d threads): %.2f\n", threadCount,
                bootstrapSeconds / parallelSeconds);
    std::printf("  identical: %s (results %016llx)\n", same ? "yes" : "no",
                static_cast<unsigned long long>(bench::fingerprint(oneThread)));
    std::printf("  load average (1 minute) before and after: %.2f, %.2f\n", loadBefore, loadAfter);
    std::printf("  per iteration: %.4f s (tag-life replicate %.4f s, refit and covariance %.4f s), "
                "%.0f likelihood evaluations\n",
                bootstrapSeconds / iterations, replicates->seconds / replicates->calls,
                (bootstrapSeconds - replicates->seconds) / iterations,
                double(bootstrapEvaluations) / iterations);
    std::printf("  failed replicates: %d\n", replicates->failures);
    std::printf("  refits made for the %d kept: %ld (%ld failed) on 1 thread, %ld (%ld failed) on "
                "%d threads\n",
                iterations, oneThreadRefits, oneThreadFailedRefits, parallelRefits,
                parallelFailedRefits, threadCount);
    const double goal = bench::bootstrapScalingGoal(threadCount);
    const double ratio = bootstrapSeconds / parallelSeconds;
    std::printf("  goal: %.2f times on %d threads, reached %.2f: %s\n", goal, threadCount, ratio,
                ratio >= goal ? "met" : "missed");
    const double rest = bootstrapSeconds - serialSeconds - oneThreadRefitSeconds;
    std::printf("  where the time goes: serial part %.3f s (a run of one iteration); refits %.3f s "
                "on one thread, %.3f s summed over %d threads (%.2f times as long); the "
                "attempts' other work (factors, fits of the likelihood) %.3f s on one thread; "
                "shared out perfectly %.3f s, measured %.3f s\n",
                serialSeconds, oneThreadRefitSeconds, parallelRefitSeconds, threadCount,
                parallelRefitSeconds / oneThreadRefitSeconds, rest,
                serialSeconds + (oneThreadRefitSeconds + rest) / threadCount, parallelSeconds);
    std::printf("  the machine just before and after: vitality refits on %d threads at once, "
                "each with a curve of its own, did %.2f and %.2f times the work of one thread "
                "alone; the run's ratio is %.2f times their mean\n",
                threadCount, machineBefore, machineAfter,
                ratio / ((machineBefore + machineAfter) / 2));
    std::printf("  per likelihood evaluation: %.3g s in the bootstrap (everything but the "
                "replicates), %.3g s alone; %.2f heap allocations\n",
                (bootstrapSeconds - replicates->seconds) / bootstrapEvaluations, evaluationSeconds,
                double(allocations) / probes);
    std::printf(
        "  full variance of the dam survival: %.6g (model variance %.6g)\n",
        bootstrapper.fullVariance(),
        likelihood.createEstimates(fit.parameters, &fit.covariance)->designSurvivalVariance());
    std::printf("  peak memory: %.1f MiB\n", bench::peakMemoryMiB());
    return sink == 0.0 ? 1 : 0;
}
