#pragma once

namespace sorel {

// Registers every model, report and plot kind the window shows or exports, with the libraries
// that build them. Safe to call more than once.
void registerKinds();

} // namespace sorel
