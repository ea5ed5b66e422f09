#pragma once

#include "estimation/statistics/StatisticsList.h"
#include "estimation/statistics/TripleReleaseStatisticsI.h"

namespace sorel {

// Statistics of the triple design. Release index i < n (n V1 releases) is the virtual release
// the i-th V1 release forms at the first active site, over the active sites after the first;
// i = n is R2 and i = n + 1 is R3, over the active sites after the first two. Bins follow the
// same indexes. Each V1 bin is also kept over all active sites (actualBin).
class TripleReleaseStatistics : public TripleReleaseStatisticsI {
public:
    explicit TripleReleaseStatistics(int datasetId);

    int releaseCount() const override { return static_cast<int>(releases_.size()); }
    int released(int release, int occasion) const override;
    // Null outside the holder.
    virtual const SorelStatistics* bin(int release, int bin) const;
    virtual const SorelStatistics* release(int release) const;
    virtual const SorelStatistics* actualBin(int release, int bin) const;

    int binCount(int release) const;
    // -1 outside the holder.
    int occasionCount(int release) const;
    int binOccasionCount(int release, int bin) const;

private:
    // The bins of release index i; null outside.
    const StatisticsList* binsOf(int release) const;

    StatisticsList releases_;
    std::vector<StatisticsList> bins_;
    std::vector<StatisticsList> actualBins_;
    std::unique_ptr<SorelStatistics> r2Release_;
    std::unique_ptr<SorelStatistics> r3Release_;
    StatisticsList r2Bins_;
    StatisticsList r3Bins_;
};

} // namespace sorel
