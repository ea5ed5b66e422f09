#include "resources/SorelResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated initialiser in the global namespace.
static void registerSorelResources()
{
    Q_INIT_RESOURCE(sorel);
}

namespace sorel {

void initImageResources()
{
    static const bool registered = (registerSorelResources(), true);
    Q_UNUSED(registered);
}

} // namespace sorel
