#pragma once

namespace sorel {

// Fills the model, report and plot registries with every kind the application's libraries
// build: the reports, the output selection models, the set-up and tag-life models and the
// plots. Called once at start-up before the main window is built (and by tests that build
// one); callable more than once.
void registerKinds();

} // namespace sorel
