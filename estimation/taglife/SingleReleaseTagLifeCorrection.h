#pragma once

#include "estimation/taglife/TagLifeCorrection.h"

#include <memory>

namespace sorel {

class SingleReleaseStatistics;

// The single-release design. Without the virtual release a bin's cells are its sites from the
// first active one on, every two of them paired. With it, each V1 release's bins have cells
// from the first active site on, consecutive sites paired, and the first bins of two releases
// are paired at equal and neighbouring sites.
class SingleReleaseTagLifeCorrection : public TagLifeCorrection {
public:
    // None is owned; all must outlive the correction.
    SingleReleaseTagLifeCorrection(const SingleReleaseStatistics& statistics,
                                   const SorelEnvironment& environment,
                                   const ReleaseMap& releaseMap);
    ~SingleReleaseTagLifeCorrection() override;

    // Made on first use, as the run's settings have it: with the virtual release from the
    // first active site and the V1 releases, otherwise without either.
    TravelTimeData& timeData() override;

protected:
    void prepare(const QVector<int>& activeBinIds) override;

private:
    const SingleReleaseStatistics& statistics_;
    std::unique_ptr<TravelTimeData> timeData_;
};

} // namespace sorel
