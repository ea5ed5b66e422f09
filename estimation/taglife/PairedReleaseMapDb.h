#pragma once

#include "estimation/taglife/ReleaseMap.h"

namespace sorel {

// Paired-release design: R1, then R2, each from the release over all active sites.
class PairedReleaseMapDb : public ReleaseMap {
public:
    explicit PairedReleaseMapDb(int datasetId);
};

} // namespace sorel
