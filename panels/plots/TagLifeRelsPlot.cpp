/*
 * Draws detection curves for one chosen release and exports such a plot for each pairing of
 * tag-life dataset and release. The two uses share releaseId_: the export loop sets it before
 * refresh(), and addSelectionCurves() reads it to choose the curves. The release and site lists
 * come from the current study dataset, while the outer export loop runs over the tag-life
 * datasets.
 */
#include "panels/plots/TagLifeRelsPlot.h"

#include "panels/plots/TagLifeExport.h"
#include "reports/export/OutputFileName.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"

namespace sorel {
TagLifeRelsPlot::TagLifeRelsPlot(TagLifeWidgetModel* model)
    : TagLifeDetectionsPlot(model, 2, PlotSymbolsReleaseKey)
{
}

void TagLifeRelsPlot::refresh()
{
    redraw();
}

void TagLifeRelsPlot::addSelectionCurves()
{
    const int dataset = currentDatasetId();
    // An id the current dataset lacks, such as the initial -1, yields no curves.
    if (!ReleasesController().releaseIds(dataset).contains(releaseId_))
        return;
    const QMap<int, QString> sites = SitesController().siteNameMap(dataset);
    for (auto it = sites.cbegin(); it != sites.cend(); ++it)
        addDetectionCurve(it.value(), releaseId_, it.key());
}

QStringList TagLifeRelsPlot::exportImages(const QString& prefix, int width, int height)
{
    QStringList failed;
    const int dataset = currentDatasetId();
    ReleasesController releases;
    const QVector<int> releaseIds = releases.releaseIds(dataset);
    const QMap<int, QString> releaseNames = releases.releaseNameMap(dataset);
    forEachTagLifeDataset(this, [&](const QString& datasetName) {
        for (int release : releaseIds) {
            const QString releaseName = releaseNames.value(release);
            // Must precede refresh(), since the curves are picked by releaseId_.
            releaseId_ = release;
            setTitle(datasetName + QStringLiteral(": Tag Life Curve vs Detections fro Release ") +
                     releaseName);
            refresh();
            const QString file = outputFileName(prefix, {shortName, datasetName, releaseName},
                                                QStringLiteral("png"));
            // A failed image is noted and the loop goes on to the next one.
            if (!exportImage(file, width, height))
                failed << file;
        }
    });
    return failed;
}

} // namespace sorel
