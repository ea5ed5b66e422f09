#pragma once

#include "numerics/statistics/Statistics.h"
#include "numerics/statistics/StatisticsI.h"

#include <QVector>

#include <array>

namespace testutil {

// Statistics fed directly with histories, as the application's statistics classes do.
class HistoryStatistics : public zor::Statistics {
public:
    HistoryStatistics(int groups, int occasions) { resize(groups, occasions); }
};

// Counts given cell by cell, for exercising the estimates without building histories.
class FixedStatistics : public zor::StatisticsI {
public:
    struct Occasion {
        int R, r, m, z;
    };
    explicit FixedStatistics(QVector<QVector<Occasion>> groups) : groups_(std::move(groups)) {}

    int groupCount() const override { return groups_.size(); }
    int occasionCount() const override { return groups_.isEmpty() ? 0 : groups_[0].size(); }
    int released(int g, int j) const override { return groups_[g][j].R; }
    int releasedRedetected(int g, int j) const override { return groups_[g][j].r; }
    int redetected(int g, int j) const override { return groups_[g][j].m; }
    int missedRedetectedLater(int g, int j) const override { return groups_[g][j].z; }
    void resize(int, int) override {}

private:
    QVector<QVector<Occasion>> groups_;
};

} // namespace testutil
