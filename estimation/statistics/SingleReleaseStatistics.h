#pragma once

#include "estimation/statistics/SingleReleaseStatisticsI.h"
#include "estimation/statistics/StatisticsList.h"

namespace sorel {

// Statistics of the single-release design, per release and per bin of each release. With the
// virtual release the releases are those of group V1, each seen
// from the first active site, and every bin is kept a second time over all active sites
// (actualBin). Otherwise the one release is R1's; when group R1 holds no release there is none.
class SingleReleaseStatistics : public SingleReleaseStatisticsI {
public:
    SingleReleaseStatistics(int datasetId, bool usingVirtualRelease);

    int releaseCount() const override { return static_cast<int>(releases_.size()); }
    int released(int release, int occasion) const override;
    int binCount(int release) const override { return statisticsCount(bins_, release); }
    // r, m and z of the release; -1 outside the tables.
    virtual int releasedRedetected(int release, int occasion) const;
    virtual int redetected(int release, int occasion) const;
    virtual int missedRedetectedLater(int release, int occasion) const;

    // Null outside the holder.
    const SorelStatistics* release(int release) const { return statisticsAt(releases_, release); }
    const SorelStatistics* bin(int release, int bin) const
    {
        return statisticsAt(bins_, release, bin);
    }
    const SorelStatistics* actualBin(int release, int bin) const
    {
        return statisticsAt(actualBins_, release, bin);
    }

private:
    StatisticsList releases_;
    std::vector<StatisticsList> bins_;
    std::vector<StatisticsList> actualBins_;
};

} // namespace sorel
