#pragma once

#include "estimation/taglife/TimeTable.h"

#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

namespace sorel {

class SurvivalMemo;

// The fixed times of a tag-life bootstrap's cells as tables of distinct times, made once per
// bootstrap and read by every worker: per cell its travel times, per bin the times to the
// virtual release, which its cells share (a fish's time to the virtual release is the same at
// every site).
class CellTimeTables {
public:
    struct Cell {
        int binId = 0;
        QVector<double> travel;
        // Parallel to travel with the virtual release, else empty.
        QVector<double> toVirtual;
    };

    explicit CellTimeTables(const std::vector<Cell>& cells);
    ~CellTimeTables();

    int size() const { return static_cast<int>(cells_.size()); }
    // The factor of cell c under the memo's function: the mean of S(t) over its travel times,
    // or of S(t) / S(v) with the virtual release.
    double factor(int cell, SurvivalMemo& memo) const;

private:
    struct Positions {
        const TimeTable* table = nullptr;
        std::vector<std::uint32_t> at;
        TimeIndexes indexes() const;
    };
    struct Entry {
        Positions travel;
        Positions toVirtual;
    };

    const TimeTable* addTable(std::vector<double> times);

    std::vector<std::unique_ptr<TimeTable>> tables_;
    std::vector<Entry> cells_;
};

} // namespace sorel
