#pragma once

#include "estimation/estimates/SorelCjsEstimates.h"

namespace sorel {

class TripleReleaseStatistics;

// Records of the virtual releases of the V1 releases and their (virtual) bins, then of R2 and R3
// and their bins. The V1 bins over all active sites get none.
class SorelCjsEstimatesTriple : public SorelCjsEstimates {
public:
    explicit SorelCjsEstimatesTriple(const TripleReleaseStatistics& statistics);
};

} // namespace sorel
