/*
 * Draws the times of a cell's replicate and turns them into its factor, in one of two forms. When
 * all holds are equal, makeHeldTimes builds tables of held times, draw yields positions in them
 * and factor evaluates by position; otherwise draw yields the times themselves. Whether
 * heldTravelTimes is set decides the form in both methods. shareTimesToVirtual may later replace
 * the tables of times to the virtual release by a common one, with positions to translate the
 * draws.
 */
#include "estimation/taglife/ReplicateSource.h"

#include "estimation/taglife/SurvivalMemo.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace sorel {

namespace {

// A time's bits, so that times are told apart and ordered to the bit.
std::uint64_t bitsOf(double time)
{
    // Copying the bytes keeps the exact value, so 0.0 and -0.0 count as different times. As
    // unsigned integers, the bits of non-negative times sort as the times do.
    std::uint64_t bits;
    std::memcpy(&bits, &time, sizeof bits);
    return bits;
}

double valueOf(std::uint64_t bits)
{
    double time;
    std::memcpy(&time, &bits, sizeof time);
    return time;
}

// Whether every hold is the same, to the bit.
bool sameHolds(const QVector<double>& holds)
{
    // Holds must not be empty for the answer to be of use: an empty list gives true, and the
    // callers then have no first hold to read.
    return std::all_of(holds.begin(), holds.end(), [&](double hold) {
        return std::memcmp(&hold, &holds.constFirst(), sizeof hold) == 0;
    });
}

// The times with the hold added, in their order.
std::shared_ptr<const TimeTable> heldTimes(const QVector<double>& times, double hold)
{
    auto table = std::make_shared<TimeTable>();
    table->times.reserve(static_cast<std::size_t>(times.size()));
    for (double t : times)
        table->times.push_back(t + hold);
    return table;
}

} // namespace

bool ReplicateSource::drawable() const
{
    return !holdTimes.isEmpty() && !pureTravelTimes.isEmpty() &&
           (!virtualRelease || !pureTimesToVirtual.isEmpty());
}

bool ReplicateSource::draw(CellTimeDraws& draws, zor::RandomGenerator& generator) const
{
    if (!drawable())
        return false;
    // One draw per fish detected, however many times there are to draw from.
    const int n = holdTimes.size();
    if (heldTravelTimes) {
        zor::resampleIndexes(pureTravelTimes.size(), draws.travelAt, n, generator);
        if (virtualRelease) {
            zor::resampleIndexes(pureTimesToVirtual.size(), draws.toVirtualAt, n, generator);
            // The draw is over the source's own times, so that duplicates keep their weight, and
            // is then translated: with positions 4, 0, 7 a drawn 2 becomes 7 in the shared table.
            if (toVirtualPositions) {
                for (std::uint32_t& at : draws.toVirtualAt)
                    at = (*toVirtualPositions)[at];
            }
        }
        return true;
    }
    draws.travel.resize(0);
    zor::resample(pureTravelTimes, draws.travel, n, generator);
    // The i-th draw takes the i-th fish's hold: holds 1 and 3 with drawn times 5 and 5 give 6 and
    // 8.
    for (int i = 0; i < n; ++i)
        draws.travel[i] += holdTimes[i];
    if (virtualRelease) {
        draws.toVirtual.resize(0);
        zor::resample(pureTimesToVirtual, draws.toVirtual, n, generator);
        for (int i = 0; i < n; ++i)
            draws.toVirtual[i] += holdTimes[i];
    }
    return true;
}

double ReplicateSource::factor(const CellTimeDraws& draws, SurvivalMemo& memo) const
{
    // The draws must come from this source's own draw, with its tables unchanged since; otherwise
    // the positions would refer to another table.
    const int n = holdTimes.size();
    if (heldTravelTimes) {
        const TimeIndexes travel{heldTravelTimes.get(), draws.travelAt.data(), n};
        return virtualRelease
                   ? memo.meanRatio(travel, {heldTimesToVirtual.get(), draws.toVirtualAt.data(), n})
                   : memo.mean(travel);
    }
    return virtualRelease ? memo.meanRatio(draws.travel.constData(), draws.toVirtual.constData(), n)
                          : memo.mean(draws.travel.constData(), n);
}

void ReplicateSource::makeHeldTimes(const Sources& others)
{
    if (!drawable() || !sameHolds(holdTimes))
        return;
    const double hold = holdTimes.constFirst();
    for (const auto& entry : others) {
        const ReplicateSource* other = entry.second.get();
        // Release and site fix the pure times and the hold the sums, so these comparisons stand in
        // for comparing whole tables.
        if (other && other != this && other->heldTravelTimes && other->releaseId == releaseId &&
            other->siteId == siteId && other->virtualRelease == virtualRelease &&
            std::memcmp(&other->holdTimes.constFirst(), &hold, sizeof hold) == 0) {
            heldTravelTimes = other->heldTravelTimes;
            heldTimesToVirtual = other->heldTimesToVirtual;
            // Goes with the table: without the positions, draws would index a shared table as if
            // it were parallel to the source's times.
            toVirtualPositions = other->toVirtualPositions;
            return;
        }
    }
    // Same order as the pure times, so a drawn position serves in the table as it is.
    heldTravelTimes = heldTimes(pureTravelTimes, hold);
    if (virtualRelease)
        heldTimesToVirtual = heldTimes(pureTimesToVirtual, hold);
}

void ReplicateSource::shareTimesToVirtual(const Sources& sources)
{
    std::map<std::pair<int, std::uint64_t>, std::vector<ReplicateSource*>> groups;
    for (const auto& entry : sources) {
        ReplicateSource* source = entry.second.get();
        // The site is left out of the key, since sources of different sites are to share. Sources
        // that already have positions keep the table they refer to.
        if (source && source->heldTimesToVirtual && !source->toVirtualPositions)
            groups[{source->releaseId, bitsOf(source->holdTimes.constFirst())}].push_back(source);
    }
    for (const auto& [key, members] : groups) {
        const double hold = members.front()->holdTimes.constFirst();
        std::vector<std::uint64_t> distinct;
        for (const ReplicateSource* source : members) {
            for (double t : source->pureTimesToVirtual)
                distinct.push_back(bitsOf(t + hold));
        }
        std::sort(distinct.begin(), distinct.end());
        // With hold 2, sources with times 5, 3 and 3, 8 have held times 7, 5 and 5, 10. The table
        // becomes 5, 7, 10 and the positions 1, 0 and 0, 2.
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        auto table = std::make_shared<TimeTable>();
        table->times.reserve(distinct.size());
        for (std::uint64_t bits : distinct)
            table->times.push_back(valueOf(bits));
        for (ReplicateSource* source : members) {
            auto positions = std::make_shared<std::vector<std::uint32_t>>();
            positions->reserve(static_cast<std::size_t>(source->pureTimesToVirtual.size()));
            for (double t : source->pureTimesToVirtual)
                positions->push_back(static_cast<std::uint32_t>(
                    std::lower_bound(distinct.begin(), distinct.end(), bitsOf(t + hold)) -
                    distinct.begin()));
            source->heldTimesToVirtual = table;
            source->toVirtualPositions = std::move(positions);
        }
    }
}

} // namespace sorel
