#include "panels/RegisterPanels.h"

#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/CommonParamTableModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"

namespace sorel {

void registerPanelModels()
{
    ModelRegistry::registerCreator(AttributesModelKind, [](int datasetId, bool) {
        return new AttributesController(datasetId);
    });
    ModelRegistry::registerCreator(AttributeGroupSelectionModelKind, [](int datasetId, bool) {
        return new AttributeGroupSelectionTableModel(datasetId, false, SelectedAttributeGroupsKey);
    });
    ModelRegistry::registerCreator(CommonParamModelKind, [](int datasetId, bool) {
        return new CommonParamTableModel(datasetId);
    });
    ModelRegistry::registerCreator(MultiRunAttributeGroupSelectionModelKind,
                                   [](int datasetId, bool) {
                                       return new AttributeGroupSelectionTableModel(
                                           datasetId, true, SelectedMultiRunAttributeGroupsKey);
                                   });
}

} // namespace sorel
