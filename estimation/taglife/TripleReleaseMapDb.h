#pragma once

#include "estimation/taglife/ReleaseMap.h"

namespace sorel {

// Triple design: one row per V1 release over all active sites, then R2 and R3 from the release
// over the active sites after the first two, so that their first reach ends at the third.
class TripleReleaseMapDb : public ReleaseMap {
public:
    explicit TripleReleaseMapDb(int datasetId);
};

} // namespace sorel
