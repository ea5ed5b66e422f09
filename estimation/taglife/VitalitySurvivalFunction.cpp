/*
 * Evaluates and fits the four-parameter vitality curve. Evaluation reads both current_ and the
 * derived terms_, so every change of the parameters ends in updateTerms. A fit runs a simplex
 * search and then the settings optimizer over a likelihood that writes its trial parameters into
 * this same curve, which therefore holds whatever was evaluated last until the result is put back.
 * fitAndStore also fills the variances and the mean and keeps a copy for restore.
 */
#include "estimation/taglife/VitalitySurvivalFunction.h"

#include "estimation/taglife/TagLifeFitting.h"
#include "estimation/taglife/VitalityNegLogLikelihood.h"
#include "numerics/optimize/CovarianceCalculator.h"
#include "numerics/optimize/SimplexOptimizer.h"
#include "numerics/statistics/Normaldist.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorel {

namespace {
// Fit::variances has this length too; the order r, s, k, u is shared by the optimizer's vector and
// the covariance rows.
constexpr int parameterCount = 4;
constexpr double hessianStep = 1e-5;
constexpr int meanTagLifeIntervals = 1000;
// Above this exponent exp(h) would overflow before B shrinks it.
constexpr double largestExponent = 50.0;

// Normal probabilities at count values side by side; those that underflow to denormals count
// as 0.
void normalProbabilities(const double* x, double* p, int count)
{
    static const Normaldist standardNormal(0.0, 1.0);
    standardNormal.cdfLanes(x, p, count);
    for (int i = 0; i < count; ++i) {
        if (p[i] <= std::numeric_limits<double>::min())
            p[i] = 0.0;
    }
}
} // namespace

VitalitySurvivalFunction::VitalitySurvivalFunction(int truncationCount)
    : SurvivalFunction(truncationCount), covariance_(parameterCount, parameterCount, 0.0),
      covarianceMatrix_(parameterCount, parameterCount, 0.0)
{
    updateTerms();
}

QString VitalitySurvivalFunction::name() const
{
    return QStringLiteral("Vitality");
}

QStringList VitalitySurvivalFunction::parameterNames() const
{
    return {QStringLiteral("r"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("u")};
}

QVector<double> VitalitySurvivalFunction::parameters() const
{
    return {current_.r, current_.s, current_.k, current_.u};
}

QVector<double> VitalitySurvivalFunction::parameterVariances() const
{
    // fit() leaves these at -1; fitAndStore is what fills them from the covariance diagonal.
    return {current_.variances[0], current_.variances[1], current_.variances[2],
            current_.variances[3]};
}

zor::Matrix<double> VitalitySurvivalFunction::covariance() const
{
    return covariance_;
}

std::unique_ptr<SurvivalFunction> VitalitySurvivalFunction::clone() const
{
    return std::make_unique<VitalitySurvivalFunction>(*this);
}

void VitalitySurvivalFunction::setParameters(double r, double s, double k, double u)
{
    current_.r = r;
    current_.s = s;
    // The test also turns a NaN k into 0.
    current_.k = k > 0.0 ? k : 0.0;
    current_.u = u;
    updateTerms();
}

void VitalitySurvivalFunction::updateTerms()
{
    const double r = current_.r;
    const double s2 = current_.s * current_.s;
    const double u2 = current_.u * current_.u;
    terms_.s2 = s2;
    terms_.u2 = u2;
    // With r = 0.01 and s = u = 0.1, s2 and u2 are 0.01, bShift is 0.02, h is 0.02 + 2 = 2.02 and
    // expH is about 7.54.
    terms_.bShift = 2.0 * u2 * r / s2;
    terms_.h = 2.0 * u2 * r * r / (s2 * s2) + 2.0 * r / s2;
    // The 0 is not used: valuesSideBySide reads expH only under the same test on h.
    terms_.expH = terms_.h <= largestExponent ? std::exp(terms_.h) : 0.0;
}

double VitalitySurvivalFunction::value(double t) const
{
    double s = 0.0;
    valuesSideBySide(&t, &s, 1);
    return s;
}

void VitalitySurvivalFunction::values(const double* t, double* s, int count) const
{
    for (int i = 0; i < count; i += MaxValuesAtOnce)
        valuesSideBySide(t + i, s + i, std::min(MaxValuesAtOnce, count - i));
}

void VitalitySurvivalFunction::valuesSideBySide(const double* t, double* s, int count) const
{
    const double r = current_.r;
    // Per time, the arguments of A and of B.
    double x[2 * MaxValuesAtOnce];
    double p[2 * MaxValuesAtOnce];
    double d[MaxValuesAtOnce];
    for (int i = 0; i < count; ++i) {
        d[i] = std::sqrt(terms_.s2 * t[i] + terms_.u2);
        // For r = 0.01, s = u = 0.1, k = 0.01 and t = 100, d is about 1.005 and the arguments are
        // 0 and about -2.01, giving a = 0.5 and b about 0.022; S is then exp(-1) (1 - 0.167 -
        // 0.5), about 0.12.
        x[2 * i] = -(1.0 - r * t[i]) / d[i];
        x[2 * i + 1] = -(1.0 + r * t[i] + terms_.bShift) / d[i];
    }
    normalProbabilities(x, p, 2 * count);
    for (int i = 0; i < count; ++i) {
        const double a = p[2 * i];
        const double b = p[2 * i + 1];
        // exp(h) B; beyond the largest exponent the same product in a form that cannot
        // overflow where the product itself does not (the power form keeps the limits of
        // degenerate terms).
        double e;
        // For h = 100 and b = 1e-40, exp(h + ln b) is about exp(7.9), near 2700, though exp(h)
        // alone is near 2.7e43. With b at 0 the logarithm is unusable, and the power form gives 0
        // for a finite h.
        if (terms_.h <= largestExponent)
            e = terms_.expH * b;
        else if (std::isfinite(terms_.h) && b > 0.0)
            e = std::exp(terms_.h + std::log(b));
        else
            e = std::pow(std::exp(largestExponent) * std::pow(b, largestExponent / terms_.h),
                         terms_.h / largestExponent);
        s[i] = std::exp(-current_.k * t[i]) * (1.0 - (e + a));
    }
}

void VitalitySurvivalFunction::fitCore(const QVector<double>& times, bool* ok)
{
    tagLifeFitting::requireFailures(times.size(), truncationCount_);
    VitalityNegLogLikelihood likelihood(*this, times, truncationCount_);
    std::vector<double> result;
    likelihood.startValues(result);
    zor::SimplexOptimizer simplex;
    int iterations = 0;
    simplex.minimize(likelihood, result, tagLifeFitting::AbandonScope::flag(), &iterations);
    tagLifeFitting::estimateWithSettingsOptimizer(likelihood, result);

    current_.logLikelihood = -likelihood.value(result);
    setParameters(result[0], result[1], result[2], result[3]);
    const Fit fitted = current_;
    // Variances of an earlier fit must not outlive the parameters they belonged to.
    std::fill(std::begin(current_.variances), std::end(current_.variances), -1.0);

    zor::CovarianceCalculator calculator(tagLifeFitting::AbandonScope::flag(), hessianStep);
    // The Hessian's evaluations move the parameters; the fit's are put back afterwards.
    calculator.covariance(likelihood, result, covarianceMatrix_, nullptr, ok);
    setParameters(fitted.r, fitted.s, fitted.k, fitted.u);
    if (ok && !*ok)
        errorText_ = calculator.message();
}

bool VitalitySurvivalFunction::fit(const QVector<double>& times)
{
    bool ok = true;
    fitCore(times, &ok);
    return ok;
}

void VitalitySurvivalFunction::fitAndStore(const QVector<double>& times)
{
    // With a null ok a failed covariance step does not return here, so the copies below are made
    // only from a complete fit and the one stored before survives a failure.
    fitCore(times, nullptr);
    for (int i = 0; i < parameterCount; ++i)
        current_.variances[i] = covarianceMatrix_(i, i);
    computeMeanTagLife(times);
    stored_ = current_;
    storedCovariance_ = covariance_;
    storedCovarianceMatrix_ = covarianceMatrix_;
}

void VitalitySurvivalFunction::restore()
{
    current_ = stored_;
    // terms_ is not stored, so it is rebuilt here; otherwise the curve would go on evaluating with
    // the terms of the last fit.
    updateTerms();
    covariance_ = storedCovariance_;
    covarianceMatrix_ = storedCovarianceMatrix_;
}

void VitalitySurvivalFunction::computeMeanTagLife(const QVector<double>& times)
{
    const double largest = *std::max_element(times.begin(), times.end());
    double mean = 0.0;
    double previousTime = 0.0;
    double previousValue = value(0.0);
    for (int j = 1; j <= meanTagLifeIntervals; ++j) {
        const double time = j * largest / meanTagLifeIntervals;
        const double current = value(time);
        // The fall of S across an interval is the share of tags failing in it, counted at the
        // interval's midpoint: a fall of 0.002 between 30.0 and 30.1 adds 0.002 * 30.05 = 0.0601.
        mean += (previousValue - current) * (previousTime + time) / 2.0;
        previousTime = time;
        previousValue = current;
    }
    meanTagLife_ = mean;
}

} // namespace sorel
