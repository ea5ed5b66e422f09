#pragma once

#include "estimation/estimates/SorelCjsEstimatesI.h"

#include <memory>
#include <vector>

namespace zor {
class StatisticsI;
}

namespace sorel {

// Owns the records, built by the design classes from their statistics holder in release-index
// order.
class SorelCjsEstimates : public SorelCjsEstimatesI {
public:
    ~SorelCjsEstimates() override;

    double survival(int release, int reach) const override;
    double survivalVariance(int release, int reach) const override;
    double survivalCovariance(int release, int reach1, int reach2) const override;
    int binCount(int release) const override;
    const zor::CjsCalculator* bin(int release, int bin) const override;
    const zor::CjsCalculator* release(int release) const override;

protected:
    SorelCjsEstimates();

    // Appends the record of the next release index, with no bin yet.
    void addRelease(const zor::StatisticsI& statistics);
    // Appends a bin record to the release last added.
    void addBin(const zor::StatisticsI& statistics);

private:
    using Record = std::unique_ptr<zor::CjsCalculator>;
    std::vector<Record> releases_;
    std::vector<std::vector<Record>> bins_;
};

} // namespace sorel
