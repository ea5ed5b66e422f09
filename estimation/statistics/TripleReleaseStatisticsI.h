#pragma once

namespace sorel {

// What the triple-design likelihood and correction ask of the triple design's statistics.
class TripleReleaseStatisticsI {
public:
    virtual ~TripleReleaseStatisticsI() = default;
    // The V1 releases only; R2 and R3 follow them in the release indexes.
    virtual int releaseCount() const = 0;
    // R of the release at the occasion; -1 outside the tables.
    virtual int released(int release, int occasion) const = 0;
};

} // namespace sorel
