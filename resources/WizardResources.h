#pragma once

namespace sorel {

// Registers the wizards' images (":/images/logo.png"). They live in a static library, so
// nothing pulls them in unless referenced. Safe to call any number of times.
void initWizardResources();

} // namespace sorel
