#pragma once

#include "estimation/estimates/SorelCjsEstimates.h"

namespace sorel {

class PairedReleaseStatistics;

// Records of R1 (release 0) and R2 (release 1) and of their bins.
class SorelCjsEstimatesPaired : public SorelCjsEstimates {
public:
    explicit SorelCjsEstimatesPaired(const PairedReleaseStatistics& statistics);
};

} // namespace sorel
