#pragma once

#include "panels/plots/TagLifePlot.h"
#include "panels/traveltime/TravelTimeReader.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class TravelTimeCurve;

namespace sorel {

class TagLifeCurve;

// What the two tag-life-versus-detections plots share: their own detection curves (cumulative
// percentages of detections by tag age) beside the fitted curve of one index of the set.
class TagLifeDetectionsPlot : public TagLifePlot {
    Q_OBJECT

public:
    TagLifeDetectionsPlot(TagLifeWidgetModel* model, int fittedIndex, int symbolsKey);
    ~TagLifeDetectionsPlot() override;

    // Attaches the set's fitted curve of this plot's index and replots.
    void attachFittedCurve();
    int detectionCurveCount() const { return static_cast<int>(curves_.size()); }
    // Draws what refresh() draws, the detection curves read on a thread of their own: the
    // fitted curve at once, the detection curves (before it, as refresh() orders them) when
    // read. A refresh or another background refresh meanwhile drops that read.
    void refreshInBackground();

    // Whether the detection curves of a background refresh are still to be drawn.
    bool detectionCurvesPending() const { return reader_.isReading(); }
    // Stops the read of a background refresh still going: its curves are never drawn.
    void dropPendingRead() { reader_.drop(); }

signals:
    // The detection curves of the selection are drawn.
    void detectionCurvesShown();

protected:
    // Deletes the detection curves, drops a background read and restarts the colour, pen and
    // symbol cycles.
    void clearDetectionCurves();
    // Asks for the detection curve of release releaseId at site siteId; drawn and kept only
    // when it has samples, with the next pen and, when the symbols setting is on, the next
    // symbol.
    void addDetectionCurve(const QString& title, int releaseId, int siteId);
    // Clears, adds the detection curves of the selection when a dataset is shown (read now or
    // in the background), attaches the fitted curve and replots.
    void redraw(bool inBackground = false);
    virtual void addSelectionCurves() = 0;

private:
    struct Wanted {
        QString title;
        int releaseId;
        int siteId;
    };
    // The set's fitted curve of this plot's index when it is drawn here.
    TagLifeCurve* fittedCurve() const;
    // Draws and keeps a curve that has samples, with the next pen and symbol.
    void keepDetectionCurve(std::unique_ptr<TravelTimeCurve> curve);
    void showTravelTimes(const QVector<QVector<double>>& travelTimes);

    std::vector<std::unique_ptr<TravelTimeCurve>> curves_;
    std::vector<Wanted> wanted_;
    bool symbols_ = false;
    // The fitted curve drawn when the last redraw began (compared, never used).
    const TagLifeCurve* fittedBeforeRedraw_ = nullptr;
    TravelTimeReader reader_;
    int fittedIndex_;
    int symbolsKey_;
};

} // namespace sorel
