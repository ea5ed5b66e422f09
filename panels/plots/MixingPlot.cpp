/*
 * Draws a site's curves in two ways that share one list. clearCurves() fills wanted_ with titles,
 * group ids and offsets; refresh() then loads and draws each curve in turn, while
 * refreshInBackground() hands the queries to reader_ and showCurves() draws the results. Results
 * are matched to wanted_ by position, so the list must stay unchanged while a read is pending.
 * Both ways end with curvesShown().
 */
#include "panels/plots/MixingPlot.h"

#include "panels/mixing/MixingCurve.h"
#include "panels/mixing/MixingOffsets.h"
#include "panels/traveltime/TravelTimeView.h"
#include "reports/export/OutputFileName.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/CurrentDataset.h"

#include <memory>

namespace sorel {

MixingPlot::MixingPlot()
{
    connect(&reader_, &TravelTimeReader::travelTimesRead, this, &MixingPlot::showCurves);
}

MixingPlot::~MixingPlot()
{
    detachItems(QwtPlotItem::Rtti_PlotCurve, true);
}

void MixingPlot::clearCurves()
{
    // Dropped before wanted_ is rebuilt, so an older read's results are not paired with the new
    // list.
    reader_.drop();
    detachItems(QwtPlotItem::Rtti_PlotCurve, true);
    resetPens();
    wanted_.clear();
    if (siteId_ == -1)
        return;
    const QMap<int, QString> groups = GroupsController::groupNames();
    // A group without a stored offset is drawn unshifted, at 0 hours.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        wanted_.push_back({it.value(), it.key(), offsets_.value(it.key(), 0)});
}

void MixingPlot::refresh()
{
    clearCurves();
    for (const Wanted& wanted : wanted_) {
        auto curve = std::make_unique<MixingCurve>(wanted.title);
        curve->loadTravelTimes(wanted.groupId, siteId_, wanted.offsetHours);
        attachDrawn(std::move(curve));
    }
    replot();
    emit curvesShown();
}

void MixingPlot::refreshInBackground()
{
    clearCurves();
    replot();
    // With no site or no groups there is nothing to read, so the signal is sent here instead of
    // from showCurves().
    if (wanted_.empty()) {
        emit curvesShown();
        return;
    }
    // Fetched once, so the statements of this refresh share the same last detection id.
    const long long lastDetection = TravelTimeView::lastDetectionId();
    std::vector<std::vector<std::string>> statements;
    for (const Wanted& wanted : wanted_) {
        GroupTravelTimeView view;
        view.setKeys(wanted.groupId, siteId_);
        statements.push_back(view.sqlInParts(lastDetection));
    }
    reader_.read(statements);
}

void MixingPlot::attachDrawn(std::unique_ptr<MixingCurve> curve)
{
    // Leaves before nextPen(), so an empty curve uses up no pen; the unique_ptr deletes it.
    if (curve->dataSize() == 0)
        return;
    curve->setPen(nextPen());
    // From here the plot's item list holds the curve, and detachItems() with true deletes it.
    curve.release()->attach(this);
}

void MixingPlot::showCurves(const QVector<QVector<double>>& travelTimes)
{
    // Stops at the shorter of the two lists, so neither index can run past its end.
    for (int i = 0; i < travelTimes.size() && i < static_cast<int>(wanted_.size()); ++i) {
        auto curve = std::make_unique<MixingCurve>(wanted_[i].title);
        curve->setTravelTimes(travelTimes[i], wanted_[i].offsetHours);
        attachDrawn(std::move(curve));
    }
    replot();
    emit curvesShown();
}

QStringList MixingPlot::exportImages(const QString& prefix, int width, int height)
{
    QStringList failed;
    const int dataset = currentDatasetId();
    SitesController sites;
    const QVector<int> siteIds = sites.siteIds(dataset);
    const QMap<int, QString> siteNames = sites.siteNameMap(dataset);
    setOffsets(storedMixingOffsets());
    for (int site : siteIds) {
        const QString siteName = siteNames.value(site);
        siteId_ = site;
        setTitle(QStringLiteral("Downstream Mixing at ") + siteName);
        // The direct refresh is needed here: the curves must be attached before exportImage()
        // runs.
        refresh();
        const QString file = outputFileName(prefix, {shortName, siteName}, QStringLiteral("png"));
        if (!exportImage(file, width, height))
            failed << file;
    }
    // The plot keeps the last site, its title and the stored offsets after the export.
    return failed;
}

} // namespace sorel
