#include "framework/plot/ZorCurve.h"

namespace zor {

ZorCurve::ZorCurve() : QwtPlotCurve(QString())
{
}

} // namespace zor
