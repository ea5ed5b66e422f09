#pragma once

#include "reports/registry/SorelPlot.h"

namespace sorel {

class TagLifeCurveSet;
class TagLifeWidgetModel;

// Base of the three tag-life plots: the tag-life dataset shown (-1 none) and the list model
// whose curve sets hold the curves drawn. The plot only attaches those curves; they belong to
// the sets.
class TagLifePlot : public SorelPlot {
public:
    explicit TagLifePlot(TagLifeWidgetModel* model);

    int tagLifeDatasetId() const { return tagLifeDatasetId_; }
    void setTagLifeDatasetId(int id) { tagLifeDatasetId_ = id; }
    TagLifeWidgetModel* model() const { return model_; }

protected:
    // The set of the shown dataset; null without one.
    TagLifeCurveSet* curveSet() const;
    // Attaches the set's fitted curve of that index when there is one.
    void attachFitted(int index);

private:
    TagLifeWidgetModel* model_;
    int tagLifeDatasetId_ = -1;
};

} // namespace sorel
