#pragma once

namespace zor {

// Count statistics of weighted capture histories per release group g and occasion j:
// R (released at j), r (of those, detected again later), m (detected at j after the first
// release) and z (missed at j, released before and detected after j).
class StatisticsI {
public:
    virtual int groupCount() const = 0;
    virtual int occasionCount() const = 0;
    virtual int released(int g, int j) const = 0;
    virtual int releasedRedetected(int g, int j) const = 0;
    virtual int redetected(int g, int j) const = 0;
    virtual int missedRedetectedLater(int g, int j) const = 0;
    virtual ~StatisticsI() = default;
    // R - r; -1 when either count is not available.
    virtual int releasedNotRedetected(int g, int j) const;
    // Sets the group and occasion counts and zeroes every table.
    virtual void resize(int groups, int occasions) = 0;
};

} // namespace zor
