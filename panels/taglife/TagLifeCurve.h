#pragma once

#include "estimation/taglife/SurvivalFunction.h"

#include <QString>
#include <QVector>
#include <qwt_plot_curve.h>

#include <atomic>
#include <memory>

namespace sorel {

// A fitted tag-life curve as the tag-life plots draw it: owns the survival function fitted to
// one dataset's failure times and samples it for drawing. Curves are fitted on the GUI thread
// only: they are attached to the panel's plots, and their functions are what the data manager
// receives copies of.
class TagLifeCurve : public QwtPlotCurve {
public:
    // Title "Tag Life Curve (" + name + ")", red pen, steps drawn from the right.
    explicit TagLifeCurve(const QString& name);
    ~TagLifeCurve() override;

    // Keeps both series, fits with the truncation and samples the fit. NR3::NRError from the
    // fit passes to the caller.
    virtual void setData(const QVector<double>& times, const QVector<double>& second,
                         int truncation);
    // The kind's survival function for that truncation, owned by the caller.
    virtual SurvivalFunction* createSurvivalFunction(int truncation) const = 0;
    // Replaces the survival function by a new one fitted to times.
    virtual void fit(const QVector<double>& times, int truncation);
    // Replaces the drawn samples; see the kinds for the rule.
    virtual void computeSamples(const QVector<double>& times, const QVector<double>& second,
                                int truncation);

    // Null until the first fit.
    SurvivalFunction* survivalFunction() const { return function_.get(); }
    QString name() const { return name_; }
    int sampleSteps() const { return sampleSteps_; }
    void setSampleSteps(int steps) { sampleSteps_ = steps; }

    // How many fits were made on a thread other than the application's; stays 0 while the
    // rule above holds.
    static int fitsOffGuiThread() { return fitsOffGuiThread_.load(); }

protected:
    // The parametric sampling: 0 to the largest time that is not truncated, in sampleSteps
    // steps. No samples when no time is kept or the step is not positive.
    void sampleFunction(const QVector<double>& times, int truncation);

private:
    QVector<double> times_;
    QVector<double> second_;
    QString name_;
    std::unique_ptr<SurvivalFunction> function_;
    int sampleSteps_ = 100;

    static std::atomic<int> fitsOffGuiThread_;
};

} // namespace sorel
