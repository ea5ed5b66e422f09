#pragma once

#include <qwt_plot_curve.h>

namespace zor {

// Base of the program's own curves.
class ZorCurve : public QwtPlotCurve {
public:
    ZorCurve();
};

} // namespace zor
