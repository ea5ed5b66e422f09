/*
 * Puts a creator into the model registry that ignores both its arguments and returns a new
 * TagLifeWidgetModel on each call.
 */
#include "panels/taglife/RegisterTagLifeModels.h"

#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"

namespace sorel {

void registerTagLifeModels()
{
    ModelRegistry::registerCreator(TagLifeWidgetModelKind,
                                   [](int, bool) { return new TagLifeWidgetModel(); });
}

} // namespace sorel
