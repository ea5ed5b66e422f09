#pragma once

#include "reports/registry/RegistryChoices.h"

#include <functional>

namespace sorel {

class SorelPlot;

// The process-wide set of plots, one per PlotKind, created on the first request that asks for
// it with its name, titles, no grid and no deletion of attached items. The registry does not
// own them: a plot shown in a panel dies with the panel, and the window then clears the set
// without deleting. The plot library registers how each kind is built.
namespace PlotRegistry {

using Creator = std::function<SorelPlot*()>;

// Replaces the creator of a kind (0 to 3); other kinds are ignored.
void registerCreator(int kind, Creator creator);

// The cached plot; when none is cached, create(kind) or null as ifMissing says.
SorelPlot* get(int kind, IfMissing ifMissing);
// The cached plot, or a new one set up and stored; null for a kind without a creator.
SorelPlot* create(int kind);
// Forgets the plot of one kind without deleting it (its panel is going away).
void forget(int kind);
// Empties the set; its plots are deleted first or left to their panels as onRemove says.
void clear(OnRemove onRemove);

} // namespace PlotRegistry
} // namespace sorel
