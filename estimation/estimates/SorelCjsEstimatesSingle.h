#pragma once

#include "estimation/estimates/SorelCjsEstimates.h"

namespace sorel {

class SingleReleaseStatistics;

// One record per release of the single design and per bin of each.
class SorelCjsEstimatesSingle : public SorelCjsEstimates {
public:
    explicit SorelCjsEstimatesSingle(const SingleReleaseStatistics& statistics);
};

} // namespace sorel
