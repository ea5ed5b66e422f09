#pragma once

#include <cstdint>
#include <vector>

namespace sorel {

// Times (days) that a bootstrap evaluates a survival function at, read once per correction and
// shared by its workers; what a cell averages over is a list of positions in a table.
struct TimeTable {
    std::vector<double> times;
};

// count positions in table, in the order of the cell's fish.
struct TimeIndexes {
    const TimeTable* table = nullptr;
    const std::uint32_t* at = nullptr;
    int count = 0;
};

} // namespace sorel
