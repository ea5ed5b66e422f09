#pragma once

#include "panels/plots/TagLifePlot.h"

#include <qwt_scale_div.h>

namespace sorel {

// The failure times of one tag-life dataset as percentages still working, with the truncated
// points marked apart and the fitted curve; the time axis runs from 0 to 1.1 times the whole
// days of the largest failure time; a dataset without times gets the time axis of an empty plot.
class TagLifeDataPlot : public TagLifePlot {
public:
    explicit TagLifeDataPlot(TagLifeWidgetModel* model);

    void refresh() override;
    // One image per tag-life dataset.
    QStringList exportImages(const QString& prefix, int width, int height) override;

private:
    // The time axis the plot was built with, before any data.
    QwtScaleDiv emptyTimeAxis_;
};

} // namespace sorel
