#pragma once

#include "panels/plots/TagLifeDetectionsPlot.h"

namespace sorel {

// The fitted tag-life curve against the detections of one release of the current dataset, one
// curve per site.
class TagLifeRelsPlot : public TagLifeDetectionsPlot {
public:
    explicit TagLifeRelsPlot(TagLifeWidgetModel* model);

    int releaseId() const { return releaseId_; }
    void setReleaseId(int id) { releaseId_ = id; }

    void refresh() override;
    // One image per tag-life dataset and release.
    QStringList exportImages(const QString& prefix, int width, int height) override;

protected:
    void addSelectionCurves() override;

private:
    int releaseId_ = -1;
};

} // namespace sorel
