/*
 * Steps a plot through its model's datasets, building each set's curves just before draw and
 * deleting them just after.
 */
#include "panels/plots/TagLifeExport.h"

#include "panels/plots/TagLifePlot.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "studydb/queries/TagLifeDatasetsController.h"

namespace sorel {

void forEachTagLifeDataset(TagLifePlot* plot,
                           const std::function<void(const QString& datasetName)>& draw)
{
    const QMap<int, QString> names = TagLifeDatasetsController().names();
    for (int id : plot->model()->tagLifeDatasetIds()) {
        TagLifeCurveSet* set = plot->model()->curveSet(id);
        plot->setTagLifeDatasetId(id);
        set->buildDataCurves();
        set->buildModelCurves();
        // The draw function must finish with the curves before it returns, since they are deleted
        // next.
        draw(names.value(id));
        set->clearDataCurves();
        set->clearCurves();
    }
}

} // namespace sorel
