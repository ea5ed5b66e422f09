#include "panels/plots/MixingPlot.h"

#include "panels/mixing/MixingCurve.h"
#include "panels/mixing/MixingOffsets.h"
#include "reports/export/OutputFileName.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"

#include <memory>

namespace sorel {

MixingPlot::MixingPlot() = default;

MixingPlot::~MixingPlot()
{
    detachItems(QwtPlotItem::Rtti_PlotCurve, true);
}

void MixingPlot::refresh()
{
    detachItems(QwtPlotItem::Rtti_PlotCurve, true);
    resetPens();
    if (siteId_ != -1) {
        const QMap<int, QString> groups = GroupsController::groupNames();
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            auto curve = std::make_unique<MixingCurve>(it.value());
            curve->loadTravelTimes(it.key(), siteId_, offsets_.value(it.key(), 0));
            if (curve->dataSize() == 0)
                continue;
            curve->setPen(nextPen());
            curve.release()->attach(this);
        }
    }
    replot();
}

QStringList MixingPlot::exportImages(const QString& prefix, int width, int height)
{
    QStringList failed;
    const int dataset = currentDatasetId(0);
    SitesController sites;
    const QVector<int> siteIds = sites.siteIds(dataset);
    const QMap<int, QString> siteNames = sites.siteNameMap(dataset);
    setOffsets(storedMixingOffsets());
    for (int site : siteIds) {
        const QString siteName = siteNames.value(site);
        siteId_ = site;
        setTitle(QStringLiteral("Downstream Mixing at ") + siteName);
        refresh();
        const QString file = outputFileName(prefix, {shortName, siteName}, QStringLiteral("png"));
        if (!exportImage(file, width, height))
            failed << file;
    }
    return failed;
}

} // namespace sorel
