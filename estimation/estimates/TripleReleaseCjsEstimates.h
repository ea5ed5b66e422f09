#pragma once

#include "estimation/estimates/CjsClosedFormEstimates.h"

namespace sorel {

class TripleReleaseStatistics;

// CJS estimates of the triple design: the n virtual releases of V1, then R2 (index n) and R3
// (index n + 1), whose records have one occasion less than the virtual ones.
class TripleReleaseCjsEstimates : public CjsClosedFormEstimates {
public:
    explicit TripleReleaseCjsEstimates(const TripleReleaseStatistics& statistics);
};

} // namespace sorel
