#pragma once

#include "panels/plots/TagLifeDetectionsPlot.h"

namespace sorel {

// The fitted tag-life curve against the detections at one site of the current dataset, one
// curve per release.
class TagLifeDetsPlot : public TagLifeDetectionsPlot {
public:
    explicit TagLifeDetsPlot(TagLifeWidgetModel* model);

    int siteId() const { return siteId_; }
    void setSiteId(int id) { siteId_ = id; }

    void refresh() override;
    // One image per tag-life dataset and site.
    QStringList exportImages(const QString& prefix, int width, int height) override;

protected:
    void addSelectionCurves() override;

private:
    int siteId_ = -1;
};

} // namespace sorel
