#pragma once

#include "numerics/statistics/Matrix.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace sorel {

// A tag-life survival function S(t): the probability that a tag still works t days after its
// activation, fitted to the failure times of one tag-life dataset. The panel fits a curve once
// with fitAndStore; the tag-life correction evaluates it, refits it on bootstrap samples with
// fit and puts the stored fit back with restore. One thread at a time: evaluating a parametric
// curve's likelihood writes the curve's parameters.
class SurvivalFunction {
public:
    // truncationCount: how many of the largest failure times count as tags still working at the
    // truncation time rather than as failures.
    explicit SurvivalFunction(int truncationCount);
    virtual ~SurvivalFunction();

    // "Vitality", "Nonparametric", "Weibull3" or "Weibull2": the name stored with the dataset.
    virtual QString name() const = 0;
    virtual QStringList parameterNames() const = 0;
    virtual QVector<double> parameters() const = 0;
    // -1 for a variance that was not computed.
    virtual QVector<double> parameterVariances() const = 0;
    virtual zor::Matrix<double> covariance() const = 0;
    // A deep copy that shares nothing with this curve.
    virtual std::unique_ptr<SurvivalFunction> clone() const = 0;
    virtual double value(double t) const = 0;
    // value() at count times into s, the same values; a curve may evaluate several at once.
    virtual void values(const double* t, double* s, int count) const;
    // Fits, computes the mean tag life and keeps the fit for restore. Throws NR3::NRError when
    // the fit fails, its covariance step included.
    virtual void fitAndStore(const QVector<double>& times) = 0;
    // Refits only. An optimizer failure throws NR3::NRError; a failed covariance step sets
    // errorText and returns false.
    virtual bool fit(const QVector<double>& times) = 0;
    // Puts back the values kept by the last fitAndStore.
    virtual void restore() = 0;
    virtual double meanTagLife() const = 0;
    virtual double meanTagLifeStandardError() const = 0;
    virtual double logLikelihood() const = 0;

    // The covariance step's message of the last failed fit; empty until one fails.
    QString errorText() const { return errorText_; }
    // Set by a non-parametric fit and by a Weibull fitAndStore whose covariance succeeded; a
    // vitality curve never sets it.
    bool isFitted() const { return fitted_; }
    int truncationCount() const { return truncationCount_; }

protected:
    SurvivalFunction(const SurvivalFunction&) = default;
    SurvivalFunction& operator=(const SurvivalFunction&) = default;

    QString errorText_;
    bool fitted_ = false;
    int truncationCount_;
};

} // namespace sorel
