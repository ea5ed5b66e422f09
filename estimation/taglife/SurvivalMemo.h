#pragma once

#include "estimation/taglife/TimeTable.h"

#include <cstdint>
#include <vector>

namespace sorel {

class SurvivalFunction;

// The means of one survival function over the times of bootstrap cells, within one replicate:
// each time of a table is evaluated once however many fish and cells share it (the fish of a
// cell share travel times, resampled times repeat, the cells of a bin share the times to the
// virtual release), several side by side, and the values are summed in the fish's order, so
// every mean is exactly what the function's own values give.
//
// One per worker. It keeps the values of the two tables used last, so its memory follows the
// largest table of the study, not the number of cells or replicates, and stays in the cache.
// Cache-line aligned: each worker writes its own memo.
class alignas(64) SurvivalMemo {
public:
    explicit SurvivalMemo(const SurvivalFunction& function);

    // The mean of S(t) over the times at the positions.
    double mean(const TimeIndexes& times);
    // The mean of S(t) / S(v) over parallel positions (the same count) of the times to the
    // site and to the virtual release.
    double meanRatio(const TimeIndexes& times, const TimeIndexes& toVirtual);
    // The same, every time of the tables evaluated at once without looking up which are known:
    // for positions that take in (nearly) every time of their tables, as those of tables of
    // distinct times made for them do.
    double meanOverTable(const TimeIndexes& times);
    double meanRatioOverTables(const TimeIndexes& times, const TimeIndexes& toVirtual);
    // The same over times given one by one (times that hardly repeat), evaluated as they come.
    double mean(const double* times, int count);
    double meanRatio(const double* times, const double* toVirtual, int count);

    // Forgets every value: for a refitted function.
    void clear();
    // Forgets every value and serves another function from now on.
    void rebind(const SurvivalFunction& function)
    {
        function_ = &function;
        clear();
    }

private:
    // The values of one table: an entry is current when its stamp is the table's, every entry
    // when the table is complete.
    struct TableValues {
        const TimeTable* table = nullptr;
        std::uint32_t stamp = 0;
        bool complete = false;
        std::uint64_t lastUse = 0;
        std::vector<std::uint32_t> stamps;
        std::vector<double> values;
    };

    // The values of the table at the positions, evaluating those not known yet.
    const double* valuesAt(const TimeIndexes& times);
    // The values of every time of the table.
    const double* allValues(const TimeTable* table);
    TableValues& tableValues(const TimeTable* table);
    void newStamp(TableValues& entry);
    // Evaluates the pending times and stores their values in entry.
    void flush(TableValues& entry);

    const SurvivalFunction* function_;
    TableValues tables_[2];
    std::uint64_t uses_ = 0;
    std::vector<std::uint32_t> pending_;
    std::vector<double> pendingTimes_;
    std::vector<double> pendingValues_;
};

} // namespace sorel
