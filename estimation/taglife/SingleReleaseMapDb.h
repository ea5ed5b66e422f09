#pragma once

#include "estimation/taglife/ReleaseMap.h"

namespace sorel {

// Single-release design: with the virtual release one row per V1 release over all active
// sites; without it one row for R1, from the release over all active sites.
class SingleReleaseMapDb : public ReleaseMap {
public:
    SingleReleaseMapDb(int datasetId, bool usingVirtualRelease);
};

} // namespace sorel
