/*
 * Derives a count from two others; without the test, two unavailable counts of -1 would subtract
 * to a believable 0.
 */
#include "numerics/statistics/StatisticsI.h"

namespace zor {

int StatisticsI::releasedNotRedetected(int g, int j) const
{
    const int releasedCount = released(g, j);
    const int redetectedCount = releasedRedetected(g, j);
    if (releasedCount < 0 || redetectedCount < 0)
        return -1;
    return releasedCount - redetectedCount;
}

} // namespace zor
