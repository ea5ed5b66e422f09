#pragma once

#include "panels/traveltime/TravelTimeReader.h"
#include "reports/registry/SorelPlot.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class MixingCurve;

namespace sorel {

// The downstream mixing at one site: one curve per release group, the percentage of its fish
// arriving in each hour after release, shifted by the group's hour offset.
class MixingPlot : public SorelPlot {
    Q_OBJECT

public:
    MixingPlot();
    // Deletes the curves it drew: the registry's plots do not delete their items.
    ~MixingPlot() override;

    int siteId() const { return siteId_; }
    void setSiteId(int id) { siteId_ = id; }
    // Release-group code to hours.
    const QMap<int, int>& offsets() const { return offsets_; }
    void setOffsets(const QMap<int, int>& offsets) { offsets_ = offsets; }

    // Deletes the curves and draws those of the site's release groups that have samples.
    void refresh() override;
    // The same, the curves read on a thread of their own and drawn when read (curvesShown());
    // a refresh or another background refresh meanwhile drops that read.
    void refreshInBackground();
    // One image per site of the current dataset, with the stored offsets of the design.
    QStringList exportImages(const QString& prefix, int width, int height) override;

signals:
    // The curves of the site are drawn.
    void curvesShown();

private:
    struct Wanted {
        QString title;
        int groupId;
        int offsetHours;
    };
    // Deletes the curves, drops a background read and lists the curves of the site.
    void clearCurves();
    void showCurves(const QVector<QVector<double>>& travelTimes);
    // Attaches the curve, in the next pen, unless it has no points.
    void attachDrawn(std::unique_ptr<MixingCurve> curve);

    std::vector<Wanted> wanted_;
    TravelTimeReader reader_;
    int siteId_ = -1;
    QMap<int, int> offsets_;
};

} // namespace sorel
