/*
 * Finds the shown dataset's curve set in the model and attaches fitted curves from it.
 */
#include "panels/plots/TagLifePlot.h"

#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidgetModel.h"

namespace sorel {

TagLifePlot::TagLifePlot(TagLifeWidgetModel* model) : model_(model)
{
}

TagLifeCurveSet* TagLifePlot::curveSet() const
{
    if (tagLifeDatasetId_ == -1 || !model_)
        return nullptr;
    return model_->curveSet(tagLifeDatasetId_);
}

void TagLifePlot::attachFitted(int index)
{
    // Without a dataset, a model or a curve at that index, nothing is attached and the plot stays
    // as it is.
    if (TagLifeCurveSet* set = curveSet())
        if (TagLifeCurve* curve = set->curveAt(index))
            curve->attach(this);
}

} // namespace sorel
