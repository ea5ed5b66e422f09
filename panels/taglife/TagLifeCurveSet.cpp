/*
 * Turns one dataset's failure times into percentages still working, and then into plot curves for
 * the data and for the chosen fit. computePercents has to run before either build, since both read
 * the vectors it fills. buildModelCurves records the type and truncation it used, and
 * curvesAreCurrent compares them with the present ones to tell whether a rebuild is due.
 */
#include "panels/taglife/TagLifeCurveSet.h"

#include "panels/taglife/TagLifeCurveKinds.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QBrush>
#include <QPen>
#include <qwt_plot.h>
#include <qwt_symbol.h>

#include <exception>

namespace sorel {
namespace {

std::unique_ptr<QwtPlotCurve> dotCurve(const QString& title, const QColor& color)
{
    auto curve = std::make_unique<QwtPlotCurve>(title);
    curve->setYAxis(QwtPlot::yLeft);
    curve->setStyle(QwtPlotCurve::Dots);
    // The curve takes ownership of the symbol and deletes it.
    curve->setSymbol(new QwtSymbol(QwtSymbol::Cross, QBrush(color, Qt::SolidPattern), QPen(color),
                                   QSize(10, 10)));
    return curve;
}

} // namespace

TagLifeCurveSet::TagLifeCurveSet(int id, const QString& name) : id_(id), name_(name)
{
}

TagLifeCurveSet::~TagLifeCurveSet()
{
    clearCurves();
    clearDataCurves();
}

void TagLifeCurveSet::computePercents(const QVector<double>& times)
{
    times_ = times;
    const int n = times.size();
    remaining_.resize(n);
    percents_.resize(n);
    if (n == 0)
        return;
    // Dividing by n + 1 leaves room for the implied 100 percent at time 0: times 5, 8, 9 give 75,
    // 50, 25. With times 0, 8, 9 the divisor is 3 and the first point is itself 100.
    const double total = times.first() != 0 ? n + 1 : n;
    for (int i = 0; i < n; ++i) {
        remaining_[i] = n - i;
        percents_[i] = remaining_[i] / total * 100;
    }
}

void TagLifeCurveSet::buildDataCurves()
{
    clearDataCurves();
    dataCurve_ = dotCurve(QStringLiteral("Data"), Qt::black);
    dataCurve_->setSamples(times_, percents_);

    const int n = times_.size();
    // A truncation equal to n passes and greys every point. Outside 0 to n there is no valid tail
    // to cut, so an empty curve stands in and the pointer is still non-null.
    if (truncation_ > n || truncation_ < 0) {
        truncatedCurve_ = std::make_unique<QwtPlotCurve>(QStringLiteral("Truncated Data"));
        return;
    }
    truncatedCurve_ = dotCurve(QStringLiteral("Truncated Data"), Qt::gray);
    truncatedCurve_->setItemAttribute(QwtPlotItem::Legend, false);
    // With 10 times and truncation 2 this takes indexes 8 and 9, the points the parametric
    // sampling stops short of.
    truncatedCurve_->setSamples(times_.mid(n - truncation_, truncation_),
                                percents_.mid(n - truncation_, truncation_));
}

void TagLifeCurveSet::clearDataCurves()
{
    // Deleting a plot item detaches it from its plot.
    dataCurve_.reset();
    truncatedCurve_.reset();
}

void TagLifeCurveSet::attachTruncatedData(QwtPlot* plot)
{
    if (truncatedCurve_)
        truncatedCurve_->attach(plot);
}

TagLifeCurve* TagLifeCurveSet::createCurve(int type) const
{
    std::unique_ptr<TagLifeCurve> curve;
    switch (type) {
    case NonParametricCurve:
        curve = std::make_unique<NonParametricTagLifeCurve>();
        break;
    case Weibull2Curve:
        curve = std::make_unique<Weibull2ParamTagLifeCurve>();
        break;
    case Weibull3Curve:
        curve = std::make_unique<Weibull3ParamTagLifeCurve>();
        break;
    case VitalityCurve:
        curve = std::make_unique<VitalityTagLifeCurve>();
        break;
    default:
        return nullptr;
    }
    try {
        // The second series matters for drawing only in the non-parametric kind; the base sampling
        // ignores it. When the fit throws, the unique_ptr frees the half-made curve.
        curve->setData(times_, type == NonParametricCurve ? percents_ : remaining_, truncation_);
    } catch (const std::exception&) {
        return nullptr;
    }
    return curve.release();
}

bool TagLifeCurveSet::buildModelCurves()
{
    clearCurves();
    // A Qwt item can be attached to only one plot at a time, so each of the three plots needs a
    // curve of its own.
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<TagLifeCurve> curve(createCurve(curveType_));
        // One failure also drops the curves already made, so the list holds either three or none.
        if (!curve) {
            clearCurves();
            return false;
        }
        curves_.push_back(std::move(curve));
    }
    builtType_ = curveType_;
    builtTruncation_ = truncation_;
    return true;
}

void TagLifeCurveSet::clearCurves()
{
    curves_.clear();
}

TagLifeCurve* TagLifeCurveSet::curveAt(int index) const
{
    if (index == 3)
        index = 0;
    if (index < 0 || index >= curveCount())
        return nullptr;
    return curves_[index].get();
}

bool TagLifeCurveSet::curvesAreCurrent() const
{
    // clearCurves leaves the recorded type and truncation in place, so only the emptiness test
    // reveals that the curves are gone.
    return !curves_.empty() && builtType_ == curveType_ && builtTruncation_ == truncation_;
}

} // namespace sorel
