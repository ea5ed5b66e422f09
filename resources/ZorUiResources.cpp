#include "resources/ZorUiResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated initialiser, which lives in the
// global namespace, so it must be used outside any namespace.
static void registerZoruiResources()
{
    Q_INIT_RESOURCE(zorui);
}

namespace zor {

void initUiResources()
{
    static const bool registered = (registerZoruiResources(), true);
    Q_UNUSED(registered);
}

} // namespace zor
