#pragma once

#include "estimation/taglife/TagLifeCorrection.h"

#include <memory>

namespace sorel {

class TripleReleaseStatistics;

// The triple design: V1 bins have cells from the first active site on, R2 and R3 bins below
// their releases, consecutive sites paired; at each release's first site below it every two
// active bins are paired, within a release and across releases.
class TripleReleaseTagLifeCorrection : public TagLifeCorrection {
public:
    // None is owned; all must outlive the correction. Reads the environment's first active
    // site and V1 releases for its travel times.
    TripleReleaseTagLifeCorrection(const TripleReleaseStatistics& statistics,
                                   const SorelEnvironment& environment,
                                   const ReleaseMap& releaseMap);
    ~TripleReleaseTagLifeCorrection() override;

    TravelTimeData& timeData() override { return *timeData_; }

protected:
    void prepare(const QVector<int>& activeBinIds) override;

private:
    const TripleReleaseStatistics& statistics_;
    std::unique_ptr<TravelTimeData> timeData_;
};

} // namespace sorel
