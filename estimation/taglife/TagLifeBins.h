#pragma once

#include "estimation/taglife/SurvivalFunctionMap.h"

#include <map>
#include <set>

namespace sorel {

// Tag-life dataset id to the ids of the bins mapped to it, for the datasets of a correction's
// curves: read from the bins table once per correction run, so that the curve each cell is
// evaluated with and the cells each curve's replicates redraw come from one reading.
using TagLifeBins = std::map<int, std::set<int>>;

TagLifeBins readTagLifeBins(const SurvivalFunctionMap& curves);

} // namespace sorel
