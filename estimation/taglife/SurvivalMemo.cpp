/*
 * Averages a survival function over many times while evaluating a repeated table position only
 * once. A table's values live in one of two slots, and stamps tell which of them belong to the
 * current function and table. valuesAt queues the unknown positions and flush evaluates them in
 * batches; allValues fills a whole table in one call. Both return a plain array indexed by table
 * position, which the mean functions then sum. The overloads that take raw times bypass the slots
 * and borrow the pending buffers as scratch space.
 */
#include "estimation/taglife/SurvivalMemo.h"

#include "estimation/taglife/SurvivalFunction.h"

#include <algorithm>

namespace sorel {

namespace {
// Times evaluated together: enough for a curve's side-by-side evaluation, few enough to stay
// in the first-level cache.
constexpr std::size_t batch = 256;
} // namespace

SurvivalMemo::SurvivalMemo(const SurvivalFunction& function)
    : function_(&function), pendingTimes_(batch), pendingValues_(batch)
{
    pending_.reserve(batch);
}

void SurvivalMemo::clear()
{
    // Dropping the table pointer is enough: the next lookup misses, and tableValues gives the slot
    // a new stamp while its buffers stay allocated.
    for (TableValues& entry : tables_)
        entry.table = nullptr;
}

void SurvivalMemo::newStamp(TableValues& entry)
{
    entry.complete = false;
    // Raising the stamp outdates every value at once without touching the array. On wrap-around to
    // 0 old stamps could match again, so all are zeroed and counting restarts at 1; 0 thus always
    // means not evaluated.
    if (++entry.stamp == 0) {
        std::fill(entry.stamps.begin(), entry.stamps.end(), 0u);
        entry.stamp = 1;
    }
}

SurvivalMemo::TableValues& SurvivalMemo::tableValues(const TimeTable* table)
{
    for (TableValues& entry : tables_) {
        if (entry.table == table) {
            entry.lastUse = ++uses_;
            return entry;
        }
    }
    // The slot used longer ago is replaced. Starting from 0 and 0, table A takes slot 0, B slot 1,
    // and C then replaces A.
    TableValues& entry = tables_[0].lastUse <= tables_[1].lastUse ? tables_[0] : tables_[1];
    entry.table = table;
    entry.lastUse = ++uses_;
    const std::size_t size = table->times.size();
    // Buffers only grow; added positions get stamp 0, which no current stamp equals.
    if (entry.stamps.size() < size) {
        entry.stamps.resize(size, 0u);
        entry.values.resize(size);
    }
    newStamp(entry);
    return entry;
}

void SurvivalMemo::flush(TableValues& entry)
{
    const std::size_t count = pending_.size();
    for (std::size_t k = 0; k < count; ++k)
        pendingTimes_[k] = entry.table->times[pending_[k]];
    function_->values(pendingTimes_.data(), pendingValues_.data(), static_cast<int>(count));
    for (std::size_t k = 0; k < count; ++k)
        entry.values[pending_[k]] = pendingValues_[k];
    pending_.clear();
}

const double* SurvivalMemo::valuesAt(const TimeIndexes& times)
{
    TableValues& entry = tableValues(times.table);
    if (entry.complete)
        return entry.values.data();
    for (int i = 0; i < times.count; ++i) {
        const std::uint32_t at = times.at[i];
        if (entry.stamps[at] == entry.stamp)
            continue;
        // Stamped before it is evaluated, so a repeat within the same batch is not queued twice.
        entry.stamps[at] = entry.stamp;
        pending_.push_back(at);
        if (pending_.size() == batch)
            flush(entry);
    }
    // Evaluates the remainder, which may be empty. Only the requested positions of the returned
    // array are sure to be current.
    flush(entry);
    return entry.values.data();
}

const double* SurvivalMemo::allValues(const TimeTable* table)
{
    TableValues& entry = tableValues(table);
    if (!entry.complete) {
        function_->values(table->times.data(), entry.values.data(),
                          static_cast<int>(table->times.size()));
        entry.complete = true;
    }
    return entry.values.data();
}

namespace {

double meanAt(const double* values, const TimeIndexes& times)
{
    double sum = 0.0;
    for (int i = 0; i < times.count; ++i)
        sum += values[times.at[i]];
    return sum / times.count;
}

double meanRatioAt(const double* values, const TimeIndexes& times, const double* virtualValues,
                   const TimeIndexes& toVirtual)
{
    double sum = 0.0;
    for (int i = 0; i < times.count; ++i)
        sum += values[times.at[i]] / virtualValues[toVirtual.at[i]];
    return sum / times.count;
}

} // namespace

double SurvivalMemo::mean(const TimeIndexes& times)
{
    return meanAt(valuesAt(times), times);
}

double SurvivalMemo::meanRatio(const TimeIndexes& times, const TimeIndexes& toVirtual)
{
    // This pointer survives the second lookup: a different table goes to the other slot, and the
    // same table needs no reallocation.
    const double* values = valuesAt(times);
    return meanRatioAt(values, times, valuesAt(toVirtual), toVirtual);
}

double SurvivalMemo::meanOverTable(const TimeIndexes& times)
{
    return meanAt(allValues(times.table), times);
}

double SurvivalMemo::meanRatioOverTables(const TimeIndexes& times, const TimeIndexes& toVirtual)
{
    const double* values = allValues(times.table);
    return meanRatioAt(values, times, allValues(toVirtual.table), toVirtual);
}

double SurvivalMemo::mean(const double* times, int count)
{
    double sum = 0.0;
    // For 600 times the batches are 256, 256 and 88. A count of 0 skips the loop and gives NaN.
    for (int i = 0; i < count; i += static_cast<int>(batch)) {
        const int n = std::min(static_cast<int>(batch), count - i);
        function_->values(times + i, pendingValues_.data(), n);
        for (int k = 0; k < n; ++k)
            sum += pendingValues_[k];
    }
    return sum / count;
}

double SurvivalMemo::meanRatio(const double* times, const double* toVirtual, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; i += static_cast<int>(batch)) {
        const int n = std::min(static_cast<int>(batch), count - i);
        function_->values(times + i, pendingValues_.data(), n);
        // pendingTimes_ holds the denominators here; it is free because valuesAt leaves nothing
        // pending.
        function_->values(toVirtual + i, pendingTimes_.data(), n);
        for (int k = 0; k < n; ++k)
            sum += pendingValues_[k] / pendingTimes_[k];
    }
    return sum / count;
}

} // namespace sorel
