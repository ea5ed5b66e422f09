/*
 * Gives the plot registry one creator per plot kind. A creator builds a new plot when it is
 * called, and those of the three tag-life plots also fetch the list model at that moment, so
 * registering neither builds a plot nor asks for the model.
 */
#include "panels/plots/RegisterPlots.h"

#include "panels/plots/MixingPlot.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"

namespace sorel {
namespace {

TagLifeWidgetModel* tagLifeModel()
{
    // The three tag-life creators ask for the same model kind here, and it is created if missing.
    return ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::Create);
}

} // namespace

void registerPlots()
{
    PlotRegistry::registerCreator(MixingPlotKind, [] { return new MixingPlot(); });
    PlotRegistry::registerCreator(TagLifeDataPlotKind,
                                  [] { return new TagLifeDataPlot(tagLifeModel()); });
    PlotRegistry::registerCreator(TagLifeByDetPlotKind,
                                  [] { return new TagLifeDetsPlot(tagLifeModel()); });
    PlotRegistry::registerCreator(TagLifeByRelPlotKind,
                                  [] { return new TagLifeRelsPlot(tagLifeModel()); });
}

} // namespace sorel
