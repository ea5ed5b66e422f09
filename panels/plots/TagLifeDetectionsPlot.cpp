/*
 * Draws detection curves beside a fitted curve that belongs to the curve set. redraw() clears the
 * old curves, lets the subclass list what it wants through addSelectionCurves(), and then either
 * loads the curves at once or sends their queries to reader_, whose results reach
 * showTravelTimes(). Both paths pass through keepDetectionCurve(), so pens and symbols are given
 * out in the order of wanted_.
 */
#include "panels/plots/TagLifeDetectionsPlot.h"

#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/traveltime/TravelTimeCurve.h"
#include "panels/traveltime/TravelTimeView.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {
TagLifeDetectionsPlot::TagLifeDetectionsPlot(TagLifeWidgetModel* model, int fittedIndex,
                                             int symbolsKey)
    : TagLifePlot(model), fittedIndex_(fittedIndex), symbolsKey_(symbolsKey)
{
    connect(&reader_, &TravelTimeReader::travelTimesRead, this,
            &TagLifeDetectionsPlot::showTravelTimes);
}

// Defined here because the header only forward-declares TravelTimeCurve, and deleting through its
// unique_ptr needs the complete type.
TagLifeDetectionsPlot::~TagLifeDetectionsPlot() = default;

void TagLifeDetectionsPlot::attachFittedCurve()
{
    attachFitted(fittedIndex_);
    replot();
}

void TagLifeDetectionsPlot::refreshInBackground()
{
    redraw(true);
}

void TagLifeDetectionsPlot::clearDetectionCurves()
{
    reader_.drop();
    // Deleting a curve also detaches it from the plot, as Qwt items do when destroyed.
    curves_.clear();
    wanted_.clear();
    resetColors();
    resetPens();
}

void TagLifeDetectionsPlot::addDetectionCurve(const QString& title, int releaseId, int siteId)
{
    wanted_.push_back({title, releaseId, siteId});
}

void TagLifeDetectionsPlot::keepDetectionCurve(std::unique_ptr<TravelTimeCurve> curve)
{
    // An empty curve is dropped before it takes a pen or a symbol, so these go to visible curves.
    if (curve->dataSize() == 0)
        return;
    curve->setYAxis(yLeft);
    curve->setPen(nextPen());
    if (symbols_)
        curve->setSymbol(nextSymbol());
    // The plot draws the curve while curves_ owns it.
    curve->attach(this);
    curves_.push_back(std::move(curve));
}

TagLifeCurve* TagLifeDetectionsPlot::fittedCurve() const
{
    TagLifeCurveSet* set = curveSet();
    TagLifeCurve* fitted = set ? set->curveAt(fittedIndex_) : nullptr;
    // The set's curve may be unattached or shown on another plot; in both cases this returns null.
    return fitted && fitted->plot() == this ? fitted : nullptr;
}

void TagLifeDetectionsPlot::redraw(bool inBackground)
{
    // Remembered before anything is attached, so showTravelTimes() can tell a newly attached
    // fitted curve from one that was already there.
    fittedBeforeRedraw_ = fittedCurve();
    clearDetectionCurves();
    symbols_ = SorelSettings::instance()->value(symbolsKey_).toBool();
    if (tagLifeDatasetId() != -1) {
        // This only fills wanted_; with no dataset shown the list stays empty and no detection
        // curve is drawn.
        addSelectionCurves();
        if (!inBackground) {
            for (const Wanted& wanted : wanted_) {
                auto curve = std::make_unique<TravelTimeCurve>(wanted.title);
                curve->loadTravelTimes(wanted.releaseId, wanted.siteId);
                keepDetectionCurve(std::move(curve));
            }
        }
        attachFitted(fittedIndex_);
    }
    replot();
    // A background refresh with an empty list starts no read, so it reports completion here.
    if (!inBackground || wanted_.empty()) {
        emit detectionCurvesShown();
        return;
    }
    const long long lastDetection = TravelTimeView::lastDetectionId();
    std::vector<std::vector<std::string>> statements;
    // The statements follow the order of wanted_, which lets showTravelTimes() take title i for
    // result i.
    for (const Wanted& wanted : wanted_) {
        TravelTimeView view;
        view.setKeys(wanted.releaseId, wanted.siteId);
        statements.push_back(view.sqlInParts(lastDetection));
    }
    reader_.read(statements);
}

void TagLifeDetectionsPlot::showTravelTimes(const QVector<QVector<double>>& travelTimes)
{
    // A refresh attaches the detection curves before a fitted curve that was not drawn yet.
    TagLifeCurve* fitted = fittedCurve();
    const bool fittedAfter = fitted && fitted != fittedBeforeRedraw_;
    // Detached and attached again after the loop, the fitted curve comes after the detection
    // curves among items of equal z, as in a direct refresh. A curve already drawn before the
    // redraw keeps its place.
    if (fittedAfter)
        fitted->detach();
    for (int i = 0; i < travelTimes.size() && i < static_cast<int>(wanted_.size()); ++i) {
        auto curve = std::make_unique<TravelTimeCurve>(wanted_[i].title);
        curve->setTravelTimes(travelTimes[i]);
        keepDetectionCurve(std::move(curve));
    }
    if (fittedAfter)
        fitted->attach(this);
    replot();
    emit detectionCurvesShown();
}

} // namespace sorel
