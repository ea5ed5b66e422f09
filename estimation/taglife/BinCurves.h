#pragma once

#include "estimation/taglife/SurvivalFunctionMap.h"
#include "estimation/taglife/TagLifeBins.h"

#include <map>

namespace sorel {

// The curve each bin's cells are evaluated with: that of the tag-life dataset the bin is mapped
// to.
class BinCurves {
public:
    BinCurves() = default;
    // The bins of every curve's tag-life dataset, as bins maps them; the curves are not owned.
    BinCurves(const SurvivalFunctionMap& curves, const TagLifeBins& bins);

    // Null for a bin mapped to none of the curves' datasets.
    SurvivalFunction* of(int binId) const;

private:
    std::map<int, SurvivalFunction*> curves_;
};

} // namespace sorel
