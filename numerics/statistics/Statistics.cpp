/*
 * Turns weighted detection histories into four tables of groups by occasions. resize replaces the
 * tables by zeros, while accumulate adds to what they hold, so repeated calls sum up and a fresh
 * count needs resize first.
 */
#include "numerics/statistics/Statistics.h"

#include "numerics/statistics/HistoryCode.h"

#include <algorithm>

namespace zor {

void Statistics::resize(int groups, int occasions)
{
    this->groups = groups;
    this->occasions = occasions;
    const Matrix<int> zeros(groups, occasions, 0);
    R = zeros;
    r = zeros;
    m = zeros;
    z = zeros;
}

void Statistics::accumulate(const QVector<int>& historyGroups,
                            const QVector<QVector<int>>& histories, const QVector<int>& counts)
{
    // The shortest of the three vectors sets how many histories are read.
    const int historyCount = std::min({historyGroups.size(), histories.size(), counts.size()});
    for (int h = 0; h < historyCount; ++h) {
        const int g = historyGroups[h];
        if (g < 0 || g >= R.rows)
            continue;
        const QVector<int>& codes = histories[h];
        const int w = counts[h];

        const int first = codes.indexOf(DetectedContinuing);
        // A removal can be the last detection, but it does not count as a release, so first
        // ignores it.
        const int last =
            std::max(codes.lastIndexOf(DetectedContinuing), codes.lastIndexOf(DetectedRemoved));
        const int counted = std::min(occasions, R.cols);
        // Continuing, missed, continuing, removed with weight 5 has first = 0 and last = 3: R and
        // r gain 5 at 0 and 2, m at 2 and 3, z at 1.
        for (int j = 0; j < counted; ++j) {
            const int code = j < codes.size() ? codes[j] : NotDetected;
            if (code == DetectedContinuing) {
                R(g, j) += w;
                if (j < last)
                    r(g, j) += w;
            }
            if (j > 0 && code != NotDetected && j > first)
                m(g, j) += w;
            if (code == NotDetected && first < j && j < last)
                z(g, j) += w;
        }
    }
}

} // namespace zor
