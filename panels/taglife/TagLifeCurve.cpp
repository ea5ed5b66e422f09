/*
 * Fits a survival function to failure times and turns it into the points that Qwt draws. setData
 * runs the virtual fit first and the virtual computeSamples second, because the sampling reads the
 * function the fit has just stored. Subclasses supply that function through createSurvivalFunction
 * and may replace the sampling.
 */
#include "panels/taglife/TagLifeCurve.h"

#include <QCoreApplication>
#include <QPen>
#include <QThread>

#include <cmath>

namespace sorel {

std::atomic<int> TagLifeCurve::fitsOffGuiThread_{0};

TagLifeCurve::TagLifeCurve(const QString& name)
    : QwtPlotCurve(QStringLiteral("Tag Life Curve (") + name + QStringLiteral(")")), name_(name)
{
    setPen(QPen(QColor(Qt::red)));
    setCurveAttribute(QwtPlotCurve::Inverted, true);
}

TagLifeCurve::~TagLifeCurve() = default;

void TagLifeCurve::setData(const QVector<double>& times, const QVector<double>& second,
                           int truncation)
{
    times_ = times;
    second_ = second;
    fit(times, truncation);
    computeSamples(times, second, truncation);
}

void TagLifeCurve::fit(const QVector<double>& times, int truncation)
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        ++fitsOffGuiThread_;
    // Dropping the old function first means that a throw from fitAndStore leaves the curve with
    // none instead of a stale fit.
    function_.reset();
    std::unique_ptr<SurvivalFunction> function(createSurvivalFunction(truncation));
    function->fitAndStore(times);
    function_ = std::move(function);
}

void TagLifeCurve::computeSamples(const QVector<double>& times, const QVector<double>&,
                                  int truncation)
{
    sampleFunction(times, truncation);
}

void TagLifeCurve::sampleFunction(const QVector<double>& times, int truncation)
{
    QVector<QPointF> points;
    // Index of the last kept time: 10 times with truncation 2 give 7, so x runs from 0 to
    // times[7]. With everything truncated it is -1, and the empty samples clear the old drawing.
    const int last = times.size() - truncation - 1;
    if (function_ && truncation >= 0 && last >= 0 && last < times.size() && sampleSteps_ > 0) {
        const double a = times.at(last);
        const double step = a / sampleSteps_;
        if (std::isfinite(a) && step > 0) {
            for (double x = 0; x <= a; x += step)
                points.append(QPointF(x, 100 * function_->value(x)));
        }
    }
    setSamples(points);
}

} // namespace sorel
