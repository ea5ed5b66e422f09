#pragma once

#include "estimation/jobs/CorrectionReplicatorI.h"

namespace sorel {

class TagLifeCorrection;

// The replicate operations of a computed tag-life correction, for the variance bootstrap.
class TagLifeCorrectionReplicates : public CorrectionReplicatorI {
public:
    // Not owned; must outlive this object.
    explicit TagLifeCorrectionReplicates(TagLifeCorrection& correction);

    void saveEstimates() override;
    bool replicateAll(zor::RandomGenerator& generator, QString& failureText) override;
    void restoreEstimates() override;
    TagLifeCorrection* splitCorrection() override { return &correction_; }

private:
    TagLifeCorrection& correction_;
};

} // namespace sorel
