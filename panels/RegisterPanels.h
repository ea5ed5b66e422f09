#pragma once

namespace sorel {

// Registers with the model registry how each set-up model kind this library defines is built,
// the tag-life list model (TagLifeWidgetModelKind) included. Safe to call more than once (later
// calls replace the same creators).
void registerPanelModels();

} // namespace sorel
