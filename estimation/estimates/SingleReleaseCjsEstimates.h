#pragma once

#include "estimation/estimates/CjsClosedFormEstimates.h"

namespace sorel {

class SingleReleaseStatistics;

// CJS estimates of the single design, one release index per release of the statistics.
class SingleReleaseCjsEstimates : public CjsClosedFormEstimates {
public:
    explicit SingleReleaseCjsEstimates(const SingleReleaseStatistics& statistics);
};

} // namespace sorel
