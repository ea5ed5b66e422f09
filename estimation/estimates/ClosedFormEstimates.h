#pragma once

#include "estimation/estimates/Estimates.h"
#include "estimation/estimates/SorelCjsEstimatesI.h"

#include <memory>

namespace sorel {

// Closed-form estimates over a table of CJS records, which they own: capture, lambda and the
// bin counts come straight from the records; survival is left to the derived sets (the
// corrected estimates correct it).
class ClosedFormEstimates : public Estimates {
public:
    ~ClosedFormEstimates() override;

    const SorelCjsEstimatesI* cjs() const { return cjs_.get(); }

    bool survivalEquated() const override;
    bool hasCommonParameters() const override;
    double binCapture(int release, int bin, int reach) const override;
    double capture(int release, int reach) const override;
    double binCaptureVariance(int release, int bin, int reach) const override;
    double captureVariance(int release, int reach) const override;
    double binLambda(int release, int bin) const override;
    double lambda(int release) const override;
    double binLambdaVariance(int release, int bin) const override;
    double lambdaVariance(int release) const override;
    int binCount(int release) const override;

protected:
    explicit ClosedFormEstimates(std::unique_ptr<SorelCjsEstimatesI> cjs);

private:
    std::unique_ptr<SorelCjsEstimatesI> cjs_;
};

} // namespace sorel
