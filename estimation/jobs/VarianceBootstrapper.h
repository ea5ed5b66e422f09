#pragma once

#include "framework/jobs/ThreadRunnable.h"
#include "numerics/statistics/Matrix.h"

#include <QString>

#include <memory>

namespace sorel {

class CorrectionReplicatorI;
class SorelLikelihood;
class TagLifeCorrection;

// The full variance of the modeled estimates as a job: the modeled variances treat the tag-life
// correction factors as known, so the job repeatedly replaces the factors by a bootstrap
// replicate of the tag-life data, refits the likelihood on each, and adds the variance between
// the replicates' estimates to the mean of their model variances, for the survival of each
// reach, the cumulative survival and the design survival. Quantities a design does not provide
// (-1 in its estimates) get -1.
//
// Status, progress and errors go out through the runner, and it polls the runner's cancel flag.
// The data manager creates it once and calls run() itself, on its own thread; the likelihood and
// the correction must not be used elsewhere while it runs. After every run the correction holds
// its point estimates again.
//
// The results belong to the fit of the inputs: new inputs drop them. A run builds its results
// aside and they replace the standing ones only when it completes every iteration; only then
// does it write full_variance_bootstrap_iterations_used and set is_bootstrap_active. A run that
// stops after 30 consecutive failed replicates ("Too many consecutive failures - unable to
// estimate full variance") or on cancel ("Full variance calculuation canceled.") leaves the last
// complete results, that setting and the flag as they were. A cancel after the last iteration
// stops nothing. A run that cannot start (no inputs, no iterations) drops the results.
//
// Each replicate is an attempt (BootstrapAttempts) that draws from a generator of its own,
// seeded from the process-wide generator in attempt order, and failures count in that order.
// With a tag-life correction's own replicate operations, the attempts are fitted on
// bootstrapThreadCount() threads, each with its own copy of the likelihood, its optimizer and
// its replicate factors, and every result (and the generator's position afterwards) is the one
// the run on one thread gives; otherwise on one thread, through replicateAll.
class VarianceBootstrapper : public zor::ThreadRunnable {
    Q_OBJECT

public:
    static constexpr int MaxConsecutiveFailures = 30;

    // The iteration count starts at full_variance_bootstrap_iterations.
    explicit VarianceBootstrapper(zor::ThreadRunner* runner);
    ~VarianceBootstrapper() override;

    // The fitted likelihood and the tag-life correction it reads, neither owned; the results of
    // the earlier inputs are dropped. Without either (corrections switched off leave none), a
    // run reports that it cannot estimate.
    void setInputs(SorelLikelihood* likelihood, TagLifeCorrection* correction);
    // The same with the correction's replicate operations given directly.
    void setInputs(SorelLikelihood* likelihood, std::unique_ptr<CorrectionReplicatorI> correction);

    int iterations() const { return iterations_; }
    void setIterations(int iterations) { iterations_ = iterations; }

    void run() override;
    // The status line a run starts with.
    static QString startStatus();

    // The finished results of the current inputs stand: a run with them completed, and no
    // later one that could not start.
    bool isComplete() const { return complete_; }
    // The last run with the current inputs completed every iteration: its results are the ones
    // that stand.
    bool lastRunCompleted() const { return lastRunCompleted_; }
    // Full variance of the design survival; 0.0 while no results stand.
    double fullVariance() const { return fullVariance_; }
    // Full variances of release row g, reach j >= 1; -1.0 outside the rows and reaches of the
    // results (all cells while none stand), 0.0 beyond the last reach of a row.
    double survivalFullVariance(int g, int j) const;
    double cumulativeSurvivalFullVariance(int g, int j) const;

private:
    class ReplicateSums;
    struct Fitting;

    // Returns whether the run may start, reporting why not.
    bool checkInputs();
    void dropResults();
    // The replicate loop and the results; an unexpected error passes out, after the correction
    // got its point estimates back.
    void bootstrap();
    // The replicates, after the correction's saveEstimates (which reads what they draw from):
    // adds the estimates of those that count to sums and returns how many there were; stops
    // early on a cancel, or with its status on too many consecutive failures.
    int replicate(ReplicateSums& sums, const Fitting& fitting);

    SorelLikelihood* likelihood_ = nullptr;
    std::unique_ptr<CorrectionReplicatorI> correction_;
    int iterations_;
    double fullVariance_ = 0.0;
    zor::Matrix<double> survivalFullVariance_;
    zor::Matrix<double> cumulativeSurvivalFullVariance_;
    bool complete_ = false;
    bool lastRunCompleted_ = false;
};

} // namespace sorel
