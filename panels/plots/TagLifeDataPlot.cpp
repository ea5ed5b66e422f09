/*
 * Shows one dataset's data points, truncated points and fitted curve by attaching curves that its
 * curve set has already built. refresh() builds none itself, so the export runs it inside
 * forEachTagLifeDataset(), which builds them first and clears them afterwards.
 */
#include "panels/plots/TagLifeDataPlot.h"

#include "panels/plots/TagLifeExport.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "reports/export/OutputFileName.h"

#include <qwt_plot_curve.h>

namespace sorel {

// The axis is copied during construction, before a refresh can rescale it.
TagLifeDataPlot::TagLifeDataPlot(TagLifeWidgetModel* model)
    : TagLifePlot(model), emptyTimeAxis_(axisScaleDiv(xBottom))
{
}

void TagLifeDataPlot::refresh()
{
    resetColors();
    TagLifeCurveSet* set = curveSet();
    if (set && set->dataCurve()) {
        set->dataCurve()->attach(this);
        if (set->failureTimes().isEmpty()) {
            // No largest time to scale from (the empty curve's bounds end at -1).
            setAxisScaleDiv(xBottom, emptyTimeAxis_);
        } else {
            // The cast drops the part of a day before the margin is added: 12.7 days gives 12 and
            // an axis end of 13.2.
            const int right = static_cast<int>(set->dataCurve()->boundingRect().right());
            setAxisScale(xBottom, 0, right * 1.1);
        }
        // With 10 failure times, a truncation of 10 still attaches the truncated points, and 11
        // does not.
        if (set->truncation() <= set->failureTimes().size())
            set->attachTruncatedData(this);
        attachFitted(0);
    }
    replot();
}

QStringList TagLifeDataPlot::exportImages(const QString& prefix, int width, int height)
{
    QStringList failed;
    forEachTagLifeDataset(this, [&](const QString& datasetName) {
        setTitle(datasetName + QStringLiteral(": Tag Life Data with Curve"));
        refresh();
        const QString file =
            outputFileName(prefix, {shortName, datasetName}, QStringLiteral("png"));
        if (!exportImage(file, width, height))
            failed << file;
    });
    return failed;
}

} // namespace sorel
