#pragma once

#include "framework/mainwindow/RegistryIds.h"

class SorelWindow;

namespace sorel {

// The panel sub-windows of the main window: built once per id and wired to the window's
// slots, and refreshed for the current dataset. GUI thread only; ids without a panel are left
// alone.

// Builds, wraps and registers the panel of the sub-window id unless one is registered.
// Reports, the study-design dialog (shown by its own slot) and the multi-run wizard have
// no panel here.
void createPanelWindow(SorelWindow& window, zor::SubWindowKey id);
// Brings the registered panel of the id up to date with the current dataset.
void refreshPanelWindow(SorelWindow& window, zor::SubWindowKey id);
// Runs the release-role wizard as a modal dialog over the release-role model, with the stored
// (group, release) pairs checked. Returns whether it was accepted; the caller then stores the
// model's checked pairs.
bool runReleaseSiteWizard(SorelWindow& window);

} // namespace sorel
