#pragma once

#include "panels/plots/TagLifePlot.h"

#include <QString>

#include <memory>
#include <vector>

class TravelTimeCurve;

namespace sorel {

// What the two tag-life-versus-detections plots share: their own detection curves (cumulative
// percentages of detections by tag age) beside the fitted curve of one index of the set.
class TagLifeDetectionsPlot : public TagLifePlot {
public:
    TagLifeDetectionsPlot(TagLifeWidgetModel* model, int fittedIndex, int symbolsKey);
    ~TagLifeDetectionsPlot() override;

    // Attaches the set's fitted curve of this plot's index and replots.
    void attachFittedCurve();
    int detectionCurveCount() const { return static_cast<int>(curves_.size()); }

protected:
    // Deletes the detection curves and restarts the colour and pen cycles.
    void clearDetectionCurves();
    // A detection curve of release releaseId at site siteId; drawn and kept only when it has
    // samples, with the next pen and, when the symbols setting is on, the next symbol.
    void addDetectionCurve(const QString& title, int releaseId, int siteId);
    // Clears, adds the detection curves of the selection when a dataset is shown, attaches the
    // fitted curve and replots.
    void redraw();
    virtual void addSelectionCurves() = 0;

private:
    std::vector<std::unique_ptr<TravelTimeCurve>> curves_;
    int fittedIndex_;
    int symbolsKey_;
};

} // namespace sorel
