/*
 * Compares a fitted curve with detections at one site by listing one wanted curve per release; the
 * base class loads, draws and keeps them. The export steps through the datasets and, within each,
 * through the sites, so 2 datasets and 3 sites give 6 images.
 */
#include "panels/plots/TagLifeDetsPlot.h"

#include "panels/plots/TagLifeExport.h"
#include "reports/export/OutputFileName.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"

namespace sorel {
TagLifeDetsPlot::TagLifeDetsPlot(TagLifeWidgetModel* model)
    : TagLifeDetectionsPlot(model, 1, PlotSymbolsSiteKey)
{
}

void TagLifeDetsPlot::refresh()
{
    redraw();
}

void TagLifeDetsPlot::addSelectionCurves()
{
    const int dataset = currentDatasetId();
    // A site outside the current dataset, such as the initial -1, lists no curves, though the
    // fitted curve is still attached.
    if (!SitesController().siteIds(dataset).contains(siteId_))
        return;
    const QMap<int, QString> releases = ReleasesController().releaseNameMap(dataset);
    // The map runs in ascending release id, which fixes the order in which the curves take their
    // pens.
    for (auto it = releases.cbegin(); it != releases.cend(); ++it)
        addDetectionCurve(it.value(), it.key(), siteId_);
}

QStringList TagLifeDetsPlot::exportImages(const QString& prefix, int width, int height)
{
    QStringList failed;
    const int dataset = currentDatasetId();
    SitesController sites;
    const QVector<int> siteIds = sites.siteIds(dataset);
    const QMap<int, QString> siteNames = sites.siteNameMap(dataset);
    forEachTagLifeDataset(this, [&](const QString& datasetName) {
        for (int site : siteIds) {
            const QString siteName = siteNames.value(site);
            siteId_ = site;
            setTitle(datasetName + QStringLiteral(": Tag Life Curve vs Detections at ") + siteName);
            // Reads directly, not in the background, so the image holds this site's curves.
            refresh();
            const QString file =
                outputFileName(prefix, {shortName, datasetName, siteName}, QStringLiteral("png"));
            if (!exportImage(file, width, height))
                failed << file;
        }
    });
    return failed;
}

} // namespace sorel
