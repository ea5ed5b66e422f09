#pragma once

#include <QString>

namespace zor {
class RandomGenerator;
}

namespace sorel {

class TagLifeCorrection;

// The replicate operations of a tag-life correction that the variance bootstrap drives: keep the
// point estimates, replace the correction factors by one bootstrap replicate at a time, and put
// the point estimates (and the fitted tag-life curves) back.
class CorrectionReplicatorI {
public:
    virtual ~CorrectionReplicatorI() = default;

    virtual void saveEstimates() = 0;
    // Replaces the factors by a new replicate, drawn from generator; false, with the failing
    // fit's error text, when a tag-life curve could not be refitted (the factors may then be
    // partly replaced).
    virtual bool replicateAll(zor::RandomGenerator& generator, QString& failureText) = 0;
    virtual void restoreEstimates() = 0;
    // The correction whose replicates its split-up operations draw exactly as replicateAll
    // does, so that they can be fitted side by side; null when replicateAll is the only way.
    virtual TagLifeCorrection* splitCorrection() { return nullptr; }
};

} // namespace sorel
