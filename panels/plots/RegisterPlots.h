#pragma once

namespace sorel {

// Registers the four plot kinds with the plot registry: the mixing plot and the three tag-life
// plots, which draw the curve sets of the tag-life list model (TagLifeWidgetModelKind,
// created on demand). Callable more than once.
void registerPlots();

} // namespace sorel
