#include "app/window/WorkerModels.h"

#include "estimation/jobs/DataMgr.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"

namespace sorel {

void createWorkerModels()
{
    for (int kind :
         {AttributeGroupSelectionModelKind, CommonParamModelKind, TagLifeWidgetModelKind})
        ModelRegistry::get(kind, true);
}

void handOverSurvivalFunctions(DataMgr* dataMgr)
{
    if (!dataMgr)
        return;
    if (auto* model = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, true))
        dataMgr->setSurvivalFunctions(model->survivalFunctions());
}

int cachedTagLifeDatasetCount()
{
    auto* model = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, false);
    return model ? model->rowCount() : 0;
}

} // namespace sorel
