/*
 * Creates or looks up models in the registry and passes the tag-life model's fitted curves on to
 * the data manager, naming the datasets left without one.
 */
#include "app/window/WorkerModels.h"

#include "estimation/jobs/DataMgr.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/BinsController.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <algorithm>

namespace sorel {

void createWorkerModels()
{
    for (int kind :
         {AttributeGroupSelectionModelKind, CommonParamModelKind, TagLifeWidgetModelKind})
        ModelRegistry::get(kind, IfMissing::Create);
}

QStringList handOverSurvivalFunctions(DataMgr* dataMgr, int datasetId)
{
    auto* model = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::Create);
    // The empty list returned here looks the same as every chosen curve being fitted, so it does
    // not prove that curves were handed over.
    if (!dataMgr || !model)
        return {};
    const std::map<int, const SurvivalFunction*>& functions = model->survivalFunctions();
    dataMgr->setSurvivalFunctions(functions);
    QVector<int> used = BinsController().tagLifeDatasetIds(datasetId);
    std::sort(used.begin(), used.end());
    QStringList unfitted;
    for (int id : used) {
        const TagLifeCurveSet* set = model->curveSet(id);
        // With datasets 2 and 5 in use and a function for 2 only, 5 is named, unless its type is
        // NoCurve or the model has no set for it.
        if (set && set->curveType() != NoCurve && functions.count(id) == 0)
            unfitted << set->name();
    }
    return unfitted;
}

int cachedTagLifeDatasetCount()
{
    auto* model =
        ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::GiveNull);
    return model ? model->rowCount() : 0;
}

} // namespace sorel
