#pragma once

#include <qwt_plot_curve.h>

namespace zor {

// Base of the program's own curves.
class ZorCurve : public QwtPlotCurve {
public:
    ZorCurve();

    using QwtPlotCurve::setTitle;
    // The title in the legend is plain text: a name from the data shows as typed.
    void setTitle(const QString& title);
};

} // namespace zor
