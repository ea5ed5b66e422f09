/*
 * Runs the registration steps of the report and panel libraries in turn, so that start-up has one
 * call to make.
 */
#include "app/startup/RegisterKinds.h"

#include "panels/RegisterPanels.h"
#include "panels/plots/RegisterPlots.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/RegisterReports.h"

namespace sorel {

void registerKinds()
{
    registerReports();
    registerOutputSelectionModels();
    registerPanelModels();
    registerPlots();
}

} // namespace sorel
