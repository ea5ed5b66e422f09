#pragma once

namespace sorel {

// What the single-release likelihood and correction ask of the single design's statistics.
class SingleReleaseStatisticsI {
public:
    virtual ~SingleReleaseStatisticsI() = default;
    virtual int releaseCount() const = 0;
    // R of the release at the occasion; -1 outside the tables.
    virtual int released(int release, int occasion) const = 0;
    virtual int binCount(int release) const = 0;
};

} // namespace sorel
