/*
 * Fills the registries by calling each library's registration function in turn, which has to
 * happen before a kind is first looked up.
 */
#include "app/window/RegisterKinds.h"

#include "panels/RegisterPanels.h"
#include "panels/plots/RegisterPlots.h"
#include "panels/taglife/RegisterTagLifeModels.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/RegisterReports.h"

namespace sorel {

void registerKinds()
{
    registerReports();
    registerOutputSelectionModels();
    registerPanelModels();
    registerTagLifeModels();
    registerPlots();
}

} // namespace sorel
