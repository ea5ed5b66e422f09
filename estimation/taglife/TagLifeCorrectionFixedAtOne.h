#pragma once

#include "estimation/taglife/TagLifeCorrectionI.h"

namespace sorel {

// The correction used when tag-life corrections are switched off: every factor 1 without
// variance, so that corrected estimates equal the uncorrected ones.
class TagLifeCorrectionFixedAtOne : public TagLifeCorrectionI {
public:
    double correction(int, int, int) const override { return 1.0; }
    double correctionVariance(int, int, int) const override { return 0.0; }
    double correctionCovariance(int, int, int, int, int, int) const override { return 0.0; }
    bool isComplete() const override { return true; }
};

} // namespace sorel
