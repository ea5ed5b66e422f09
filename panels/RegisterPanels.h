#pragma once

namespace sorel {

// Registers with the model registry how each set-up model kind this library defines is built,
// the tag-life panel's model (kind 10) with them. Safe to call more than once (later calls
// replace the same creators).
void registerPanelModels();

} // namespace sorel
