/*
 * Wraps string titles in a plain-text QwtText, bypassing Qwt's automatic rich-text detection.
 */
#include "framework/plot/ZorCurve.h"

#include <qwt_text.h>

namespace zor {

ZorCurve::ZorCurve() : QwtPlotCurve(QString())
{
}

void ZorCurve::setTitle(const QString& title)
{
    QwtPlotCurve::setTitle(QwtText(title, QwtText::PlainText));
}

} // namespace zor
