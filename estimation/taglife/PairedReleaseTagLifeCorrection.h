#pragma once

#include "estimation/taglife/TagLifeCorrection.h"

#include <memory>

namespace sorel {

class PairedReleaseStatistics;

// The paired-release design: each bin of R1 and R2 has cells at the sites below its release,
// consecutive sites paired; at the first site every bin is paired with the later bins of its
// release and each R1 bin with every R2 bin.
class PairedReleaseTagLifeCorrection : public TagLifeCorrection {
public:
    // None is owned; all must outlive the correction.
    PairedReleaseTagLifeCorrection(const PairedReleaseStatistics& statistics,
                                   const SorelEnvironment& environment,
                                   const ReleaseMap& releaseMap);
    ~PairedReleaseTagLifeCorrection() override;

    TravelTimeData& timeData() override { return *timeData_; }

protected:
    void prepare(const QVector<int>& activeBinIds) override;

private:
    const PairedReleaseStatistics& statistics_;
    std::unique_ptr<TravelTimeData> timeData_;
};

} // namespace sorel
