#pragma once

#include "estimation/estimates/CjsClosedFormEstimates.h"

namespace sorel {

class PairedReleaseStatistics;

// CJS estimates of the paired design: release 0 is R1, release 1 is R2.
class PairedReleaseCjsEstimates : public CjsClosedFormEstimates {
public:
    explicit PairedReleaseCjsEstimates(const PairedReleaseStatistics& statistics);
};

} // namespace sorel
