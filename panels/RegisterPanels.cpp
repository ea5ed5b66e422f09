/*
 * Hands the model registry one creator per model kind. Each creator captures nothing and builds a
 * new model for the dataset id it is called with, so the models depend on the data as it stands at
 * that call and not at registration. The tag-life models have a registration function of their
 * own, which runs last.
 */
#include "panels/RegisterPanels.h"

#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/CommonParamTableModel.h"
#include "panels/models/ConstrainModelFactory.h"
#include "panels/models/ConstrainTableModel.h"
#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/taglife/RegisterTagLifeModels.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/LotsController.h"
#include "studydb/settings/SettingKey.h"

namespace sorel {

void registerPanelModels()
{
    ModelRegistry::registerCreator(AttributesModelKind, [](int datasetId, bool) {
        return new AttributesController(datasetId);
    });
    // The multi-run kind below uses the same class. This one has no Pool All row, and each has its
    // own settings key, so that neither selection overwrites the other.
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
    ModelRegistry::registerCreator(ConstrainCaptureModelKind, [](int datasetId, bool) {
        return createConstrainCaptureModel(datasetId);
    });
    ModelRegistry::registerCreator(ConstrainSurvivalModelKind, [](int datasetId, bool) {
        return createConstrainSurvivalModel(datasetId);
    });
    // The one creator here that uses its second argument; the others leave it unnamed because
    // their models do not depend on virtual release.
    ModelRegistry::registerCreator(
        ReleaseSiteMappingModelKind, [](int datasetId, bool usingVirtualRelease) {
            return new ReleaseSiteMappingModel(datasetId, usingVirtualRelease);
        });
    ModelRegistry::registerCreator(SiteSelectionModelKind, [](int datasetId, bool) {
        return new SiteSelectionTableModel(datasetId);
    });
    // The lots table holds the assignments that count, whatever the setting last stored.
    ModelRegistry::registerCreator(TagLifeGroupMappingModelKind, [](int datasetId, bool) {
        auto* model = new TagLifeGroupMappingModel(datasetId);
        // Set after construction, so that the pairs from the lots table have the last word over
        // what the constructor selected. They are fetched anew each time a model is created.
        model->setSelectedPairs(LotsController().lotTagLifePairs(datasetId));
        return model;
    });
    registerTagLifeModels();
}

} // namespace sorel
