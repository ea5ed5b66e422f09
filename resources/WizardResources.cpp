#include "resources/WizardResources.h"

#include <QtGlobal>

// The generated initialiser lives in the global namespace.
static void registerWizardResources()
{
    Q_INIT_RESOURCE(wizard);
}

namespace sorel {

void initWizardResources()
{
    static const bool registered = (registerWizardResources(), true);
    Q_UNUSED(registered);
}

} // namespace sorel
