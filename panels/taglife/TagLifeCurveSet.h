#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class QwtPlot;
class QwtPlotCurve;

namespace sorel {

class TagLifeCurve;

// What the tag-life list model keeps for one tag-life dataset: its failure times with the
// observed percentages still working, the curve type and truncation of the working copy, the
// two data curves and the three fitted curves the tag-life plots draw (index 0 data plot, 1
// detections by site, 2 detections by release). Changing the type or truncation rebuilds
// nothing; the next build uses the new values. GUI thread only.
class TagLifeCurveSet {
public:
    TagLifeCurveSet(int id, const QString& name);
    // Detaches and deletes the data and fitted curves.
    ~TagLifeCurveSet();
    TagLifeCurveSet(const TagLifeCurveSet&) = delete;
    TagLifeCurveSet& operator=(const TagLifeCurveSet&) = delete;

    int id() const { return id_; }
    QString name() const { return name_; }
    int curveType() const { return curveType_; }
    void setCurveType(int type) { curveType_ = type; }
    int truncation() const { return truncation_; }
    void setTruncation(int truncation) { truncation_ = truncation; }

    const QVector<double>& failureTimes() const { return times_; }
    const QVector<double>& remaining() const { return remaining_; }
    const QVector<double>& percentRemaining() const { return percents_; }
    // Keeps the times (ascending) and derives remaining n..1 and their percentages of n + 1
    // (of n when the first time is 0).
    void computePercents(const QVector<double>& times);

    // Null until built.
    QwtPlotCurve* dataCurve() const { return dataCurve_.get(); }
    QwtPlotCurve* truncatedDataCurve() const { return truncatedCurve_.get(); }
    // Replaces the "Data" curve (every point) and the "Truncated Data" curve (the last
    // truncation points; no samples when the truncation exceeds the number of times).
    void buildDataCurves();
    void clearDataCurves();
    // Attaches the "Truncated Data" curve when it exists.
    void attachTruncatedData(QwtPlot* plot);

    // A new curve of the type fitted to the times with the truncation, owned by the caller;
    // null for types other than 1 to 4 and when the fit fails.
    TagLifeCurve* createCurve(int type) const;
    // Replaces the fitted curves by three of the current type; false, with none, when the fit
    // fails or the type has no curve.
    bool buildModelCurves();
    void clearCurves();
    // Index 3 reads as 0; null past the list.
    TagLifeCurve* curveAt(int index) const;
    int curveCount() const { return static_cast<int>(curves_.size()); }
    // Whether fitted curves exist and were built for the current type and truncation.
    bool curvesAreCurrent() const;

private:
    int id_;
    QString name_;
    int curveType_ = 0;
    std::unique_ptr<QwtPlotCurve> dataCurve_;
    std::unique_ptr<QwtPlotCurve> truncatedCurve_;
    std::vector<std::unique_ptr<TagLifeCurve>> curves_;
    int truncation_ = 0;
    QVector<double> times_;
    QVector<double> remaining_;
    QVector<double> percents_;
    int builtType_ = 0;
    int builtTruncation_ = 0;
};

} // namespace sorel
