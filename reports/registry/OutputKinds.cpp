/*
 * Turns report and plot kinds into the fixed texts used for names and titles, giving an empty
 * string for whatever has no text.
 */
#include "reports/registry/OutputKinds.h"

#include <qwt_plot.h>

namespace sorel {

namespace {

// N is deduced from the array, so the bounds check follows the table's size: with the 12 report
// names, kind 3 gives "Cjs" and kind 12 gives an empty string.
template <int N>
QString lookUp(const char* const (&names)[N], int kind)
{
    return kind >= 0 && kind < N ? QString::fromLatin1(names[kind]) : QString();
}

} // namespace

QString reportShortName(int kind)
{
    // The position is the kind, so the order must match the ReportKind enumerators.
    static const char* const names[ReportKindCount] = {
        "CaptHist", "ClosedForm",   "ClosedFormCum", "Cjs",      "CjsCum",  "CjsCovar",
        "Dataset",  "ModeledCovar", "ModeledCum",    "Modeled",  "TagLife", "TagLifeData"};
    return lookUp(names, kind);
}

QString plotShortName(int kind)
{
    static const char* const names[PlotKindCount] = {"Mixing", "TagLifeData", "TagLifeByDet",
                                                     "TagLifeByRel"};
    return lookUp(names, kind);
}

QString plotTitle(int kind)
{
    return kind == MixingPlotKind ? QStringLiteral("Downstream Mixing") : QString();
}

QString plotAxisTitle(int kind, int axis)
{
    // Checked first because the left axis title does not depend on the kind and would otherwise be
    // given to unknown kinds too.
    if (kind < 0 || kind >= PlotKindCount)
        return QString();
    if (axis == QwtPlot::yLeft)
        return QStringLiteral("Percent");
    if (axis == QwtPlot::xBottom)
        return kind == MixingPlotKind ? QStringLiteral("Travel Time (Hours)")
                                      : QStringLiteral("Time (Days)");
    return QString();
}

} // namespace sorel
