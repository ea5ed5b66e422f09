// Times each optimizer on a 17-parameter Cormack-Jolly-Seber negative log-likelihood (one
// release, eight sites before the last: eight survival, eight detection probabilities and
// lambda), fitted as the estimation job does: re-estimation until stable, then the covariance.
#include "bench/bench_util.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/Estimator.h"
#include "numerics/optimize/Func.h"
#include "numerics/optimize/OptimizerFactory.h"

#include <QString>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace {

// Index 0 is the release and 1 to 8 are the sites before the last; the last site has no entry in
// the per-occasion vectors.
const int occasions = 9; // release and the sites before the last
// 2 * 8 + 1 = 17: a survival and a detection probability for each of the eight sites, then lambda.
const int parameterCount = 2 * (occasions - 1) + 1;

// Everything the likelihood needs from the fish, so the cost of one evaluation does not depend on
// how many were simulated. Entries 0 of detected and missed stay zero, as no fish is detected or
// missed at its release.
struct Counts {
    std::vector<double> released, reseen, detected, missed; // R, r, m, z per occasion
    double final = 0.0;                                     // detected at the last site
};

// Detection histories of simulated fish, reduced to the counts the likelihood needs.
Counts simulate(int fish)
{
    std::mt19937_64 generator(20240611);
    // Keeps the top 53 bits and scales them by 2^-53, giving a double from 0 up to but not
    // including 1. Doing this by hand avoids the standard distributions, whose results may differ
    // between libraries.
    auto uniform = [&] { return static_cast<double>(generator() >> 11) * 0x1.0p-53; };
    Counts c;
    c.released.assign(occasions, 0.0);
    c.reseen.assign(occasions, 0.0);
    c.detected.assign(occasions, 0.0);
    c.missed.assign(occasions, 0.0);
    for (int f = 0; f < fish; ++f) {
        std::vector<bool> seen(occasions + 1, false);
        seen[0] = true;
        bool alive = true;
        for (int i = 1; i < occasions; ++i) {
            // A dead fish draws no more numbers because && stops early, so reordering these
            // conditions would change the simulated study. Survival falls from 0.93 at i = 1 to
            // 0.79 at i = 8, while detection rises from 0.59 to 0.87.
            alive = alive && uniform() < 0.95 - 0.02 * i;
            seen[i] = alive && uniform() < 0.55 + 0.04 * i;
        }
        // Surviving to the last site and being detected there are one draw, matching the single
        // parameter lambda.
        seen[occasions] = alive && uniform() < 0.7;
        for (int i = 0; i < occasions; ++i) {
            // Whether the fish was seen anywhere after occasion i. A fish seen only at 0 and 2
            // counts as released at 0 and 2, reseen at 0 and missed at 1; after 2 it counts
            // nowhere, since its fate is unknown.
            bool later = false;
            for (int j = i + 1; j <= occasions; ++j)
                later = later || seen[j];
            if (seen[i]) {
                c.released[i] += 1.0;
                c.reseen[i] += later ? 1.0 : 0.0;
                if (i > 0)
                    c.detected[i] += 1.0;
            } else if (later && i > 0) {
                c.missed[i] += 1.0;
            }
        }
        c.final += seen[occasions] ? 1.0 : 0.0;
    }
    return c;
}

// Parameters: survival 1..K-1, detection 1..K-1, lambda. Unusable values give the largest
// double, as the application's likelihoods do.
class CjsLikelihood : public zor::Func {
public:
    // chi_ is sized once and reused as working space by each evaluation, so one object must not be
    // evaluated from two threads at a time.
    explicit CjsLikelihood(Counts counts) : c_(std::move(counts)), chi_(occasions) {}

    double value(const std::vector<double>& x) override
    {
        ++evaluations;
        // Shifts the indexing to match the occasions: phi[1] is x[0], p[1] is x[8], and lambda is
        // x[16]. Index 0 of phi and p is not a parameter.
        const double* phi = &x[0] - 1;
        const double* p = &x[occasions - 1] - 1;
        const double lambda = x[2 * (occasions - 1)];
        // chi_[i] is the probability that a fish at occasion i is not seen again. It is filled
        // backwards because each entry needs the next: with all parameters at 0.5, chi_[8] is 0.5
        // and chi_[7] is 0.5 * 0.5 * 0.5 + 0.5 = 0.625.
        chi_[occasions - 1] = 1.0 - lambda;
        for (int i = occasions - 2; i >= 0; --i)
            chi_[i] = (1.0 - p[i + 1]) * phi[i + 1] * chi_[i + 1] + (1.0 - phi[i + 1]);
        double sum = c_.final * std::log(lambda);
        // Fish detected at i or missed there but seen later are known to have survived to i, so
        // both groups contribute to the survival term.
        for (int i = 1; i < occasions; ++i)
            sum += (c_.detected[i] + c_.missed[i]) * std::log(phi[i]) +
                   c_.detected[i] * std::log(p[i]) + c_.missed[i] * std::log(1.0 - p[i]);
        // Fish last seen at i contribute the probability of never being seen afterwards.
        for (int i = 0; i < occasions; ++i)
            sum += (c_.released[i] - c_.reseen[i]) * std::log(chi_[i]);
        // The logarithm of zero or of a negative number makes the sum infinite or NaN, and this
        // test catches both. The sign is flipped because the optimizers minimize.
        return std::isfinite(sum) ? -sum : std::numeric_limits<double>::max();
    }

    // Raised by every call of value(); main resets it before each fit and reads it right after,
    // which keeps the covariance's evaluations out of the count.
    long long evaluations = 0;

private:
    Counts c_;
    std::vector<double> chi_;
};

} // namespace

int main()
{
    CjsLikelihood likelihood(simulate(5000));
    const std::vector<double> start(parameterCount, 0.5);
    std::atomic<bool> cancel{false};

    std::printf("17-parameter CJS likelihood, 5000 fish, start 0.5 everywhere; estimate with "
                "ending criterion 1e-4, then covariance (step 1e-5).\n"
                "max|dx|, max|dse|: largest difference of estimates and standard errors from "
                "the Fletch fit.\n");
    std::printf("%-35s %5s %10s %10s %14s %9s %10s %10s\n", "optimizer", "fits", "evals/fit",
                "s/fit", "-logL", "cov s", "max|dx|", "max|dse|");
    // Filled by the first optimizer that does not fail, whose own differences therefore print as
    // zero.
    std::vector<double> referenceSe;
    std::vector<double> referenceX;
    // The default simplex cap is too small for 17 parameters from this start; the last row
    // shows what the simplex needs.
    for (const char* text : {"0", "1", "2", "3", "3;maxFuncEvalualtions=200000"}) {
        const auto optimizer = zor::createOptimizerFromString(QString::fromLatin1(text));
        zor::Estimator estimator(*optimizer, 1e-4);
        std::vector<double> x;
        int fits = 0;
        long long evaluations = 0;
        const char* failure = nullptr;
        bench::Stopwatch watch;
        // Runs at least three fits, then goes on until two seconds or 200 fits: fits of 1 s stop
        // after three, fits of 1 ms after 200. A failure ends the loop at once.
        while (fits < 3 || (watch.seconds() < 2.0 && fits < 200)) {
            // The estimate is written back into x, so without this reset the next fit would start
            // from the solution.
            x = start;
            likelihood.evaluations = 0;
            try {
                estimator.estimate(likelihood, x, &cancel);
            } catch (const NR3::NRError& error) {
                failure = error.message;
            }
            evaluations += likelihood.evaluations;
            ++fits;
            if (failure)
                break;
        }
        const double secondsPerFit = watch.seconds() / fits;
        const QString name = QString::fromLatin1(text).length() > 1
                                 ? optimizer->name() + QStringLiteral(" (200000)")
                                 : optimizer->name();
        // Skipping the rest here also keeps a failed fit from becoming the reference.
        if (failure) {
            std::printf("%-35s %5d %10lld %10.5f  failed: %s\n", qPrintable(name), fits,
                        evaluations / fits, secondsPerFit, failure);
            continue;
        }

        // Computed once, at the last fit's estimates, and timed by its own watch so that it stays
        // out of the time per fit.
        zor::Matrix<double> cov(parameterCount, parameterCount, 0.0);
        bench::Stopwatch covWatch;
        zor::CovarianceCalculator calculator(&cancel, 1e-5);
        bool ok = false;
        calculator.covariance(likelihood, x, cov, nullptr, &ok);
        const double covSeconds = covWatch.seconds();
        double seChange = 0.0;
        std::vector<double> se(parameterCount);
        // A failed covariance gives -1 for every standard error, which shows as a difference above
        // 1 against a reference with positive errors.
        for (int i = 0; i < parameterCount; ++i)
            se[i] = ok ? std::sqrt(cov(i, i)) : -1.0;
        if (referenceSe.empty()) {
            referenceSe = se;
            referenceX = x;
        }
        double xChange = 0.0;
        for (int i = 0; i < parameterCount; ++i) {
            seChange = std::max(seChange, std::fabs(se[i] - referenceSe[i]));
            xChange = std::max(xChange, std::fabs(x[i] - referenceX[i]));
        }
        std::printf("%-35s %5d %10lld %10.5f %14.6f %9.5f %10.2e %10.2e\n", qPrintable(name), fits,
                    evaluations / fits, secondsPerFit, likelihood.value(x), covSeconds, xChange,
                    seChange);
    }
    std::printf("peak memory %.1f MiB\n", bench::peakMemoryMiB());
    return 0;
}
