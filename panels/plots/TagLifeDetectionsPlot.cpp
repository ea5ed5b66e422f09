#include "panels/plots/TagLifeDetectionsPlot.h"

#include "panels/traveltime/TravelTimeCurve.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

TagLifeDetectionsPlot::TagLifeDetectionsPlot(TagLifeWidgetModel* model, int fittedIndex,
                                             int symbolsKey)
    : TagLifePlot(model), fittedIndex_(fittedIndex), symbolsKey_(symbolsKey)
{
}

TagLifeDetectionsPlot::~TagLifeDetectionsPlot() = default;

void TagLifeDetectionsPlot::attachFittedCurve()
{
    attachFitted(fittedIndex_);
    replot();
}

void TagLifeDetectionsPlot::clearDetectionCurves()
{
    curves_.clear();
    resetColors();
    resetPens();
}

void TagLifeDetectionsPlot::addDetectionCurve(const QString& title, int releaseId, int siteId)
{
    auto curve = std::make_unique<TravelTimeCurve>(title);
    curve->loadTravelTimes(releaseId, siteId);
    if (curve->dataSize() == 0)
        return;
    curve->setYAxis(yLeft);
    curve->setPen(nextPen());
    if (SorelSettings::instance()->value(symbolsKey_).toBool())
        curve->setSymbol(nextSymbol());
    curve->attach(this);
    curves_.push_back(std::move(curve));
}

void TagLifeDetectionsPlot::redraw()
{
    clearDetectionCurves();
    if (tagLifeDatasetId() != -1) {
        addSelectionCurves();
        attachFitted(fittedIndex_);
    }
    replot();
}

} // namespace sorel
