#include "app/window/WorkerModels.h"

#include "estimation/jobs/DataMgr.h"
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
    QAbstractItemModel* model = ModelRegistry::get(TagLifeWidgetModelKind, true);
    if (!model || !dataMgr)
        return;
    // The tag-life list model's class is wired in here when it is built (see the header).
}

int cachedTagLifeDatasetCount()
{
    QAbstractItemModel* model = ModelRegistry::get(TagLifeWidgetModelKind, false);
    return model ? model->rowCount() : 0;
}

} // namespace sorel
