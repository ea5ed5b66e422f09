#include "estimation/taglife/TagLifeCorrection.h"

#include "estimation/environment/SorelEnvironment.h"
#include "estimation/taglife/BootstrapAttempts.h"
#include "estimation/taglife/BootstrapThreads.h"
#include "estimation/taglife/CellReplicates.h"
#include "estimation/taglife/CellTimeTables.h"
#include "estimation/taglife/CorrectionBootstrap.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "estimation/taglife/TagLifeFitting.h"
#include "numerics/linalg/NRError.h"
#include "numerics/statistics/CjsCalculator.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/queries/TagsController.h"
#include "studydb/queries/TravelTimeData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sorel {

using correctionBootstrap::FitWorkers;

namespace {

constexpr double notAvailable = -1.0;
constexpr char tagLifeBootstrapFailures[] =
    "Too many consecutive failures during taglife bootstrapping";
const std::string fullBootstrapFailures =
    "Too many consecutive failures during full bootstrapping for ";

// The curve's values at the times, evaluated side by side.
std::vector<double> valuesAt(const SurvivalFunction& curve, const QVector<double>& times)
{
    std::vector<double> values(static_cast<std::size_t>(times.size()));
    curve.values(times.constData(), values.data(), times.size());
    return values;
}

// The mean of S(t) over the times.
double meanSurvival(const SurvivalFunction& curve, const QVector<double>& times)
{
    double sum = 0.0;
    for (double s : valuesAt(curve, times))
        sum += s;
    return sum / times.size();
}

// The mean of S(t) / S(v) over the parallel times to the site and to the virtual release.
double meanSurvival(const SurvivalFunction& curve, const QVector<double>& times,
                    const QVector<double>& timesToVirtual)
{
    const std::vector<double> values = valuesAt(curve, times);
    const std::vector<double> virtualValues = valuesAt(curve, timesToVirtual);
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        sum += values[i] / virtualValues[i];
    return sum / times.size();
}

// What a replicate of a cell drew: positions in its tables of times with the hold added, or,
// where the fish's holds differ, the times themselves, holds added.
struct CellDraws {
    std::vector<std::uint32_t> travelAt;
    std::vector<std::uint32_t> toVirtualAt;
    QVector<double> travel;
    QVector<double> toVirtual;
};

// What one bootstrap attempt yields: the factors of the cells it replicates, in their order.
struct AttemptFactors {
    std::vector<double> factors;
};

// A time's bits, so that times are told apart and ordered to the bit.
std::uint64_t bitsOf(double time)
{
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

// The factors of one attempt from the memo of its refitted curve, drawing further from the
// attempt's generator.
using FactorsOfAttempt = std::function<void(SurvivalMemo& memo, zor::RandomGenerator& generator,
                                            std::vector<double>& factors)>;
// Takes the factors of a successful attempt.
using KeepFactors = std::function<void(const std::vector<double>& factors)>;

// One bootstrap of a curve: attempts until `wanted` succeed, each a refit of a worker's copy of
// the curve to a resample of the failure times drawn from the attempt's generator, then its
// factors; the successful attempts' factors are kept in attempt order. Too many failed refits
// in a row end it with NR3::NRError(failureText). The calling thread does `meanwhile` (when
// given) while the attempts run.
void runBootstrapAttempts(SurvivalFunction& function, const QVector<double>& failureTimes,
                          int wanted, const FactorsOfAttempt& factorsOf, const KeepFactors& keep,
                          const std::string& failureText,
                          const std::function<void()>& meanwhile = {})
{
    FitWorkers workers(function, bootstrapThreadCount());
    int failures = 0;
    BootstrapAttemptSteps<AttemptFactors> steps;
    steps.work = [&](int worker, AttemptFactors& attempt, zor::RandomGenerator& generator,
                     const std::atomic<bool>& abandoned) {
        SurvivalMemo* memo = workers.refit(worker, failureTimes, generator, abandoned);
        if (!memo)
            return false;
        factorsOf(*memo, generator, attempt.factors);
        return true;
    };
    steps.take = [&](AttemptFactors& attempt, bool succeeded) {
        if (!succeeded) {
            if (++failures >= TagLifeCorrection::maxConsecutiveFailures)
                throw NR3::NRError(NR3::NRError::keepText(failureText), 1);
            return true;
        }
        failures = 0;
        keep(attempt.factors);
        return true;
    };
    steps.meanwhile = meanwhile;
    BootstrapAttempts<AttemptFactors>::run(workers.threads(), wanted, steps);
}

} // namespace

// What the bootstraps read of one tag-life dataset, once per correction.
struct TagLifeCorrection::DatasetData {
    QVector<double> failureTimes;
    std::set<int> binIds;
};

TagLifeCorrection::TagLifeCorrection(const SorelEnvironment& environment,
                                     const ReleaseMap& releaseMap)
    : environment_(environment), releaseMap_(releaseMap)
{
}

TagLifeCorrection::~TagLifeCorrection() = default;

// ---------------------------------------------------------------------------- reads

CorrectionCell TagLifeCorrection::cellOf(int release, int bin, int site) const
{
    return {releaseMap_.binId(release, bin), releaseMap_.siteId(release, site)};
}

double TagLifeCorrection::correction(int release, int bin, int site) const
{
    return correctionIn(tables_.estimates, release, bin, site);
}

double TagLifeCorrection::correctionIn(const CellMap& factors, int release, int bin, int site) const
{
    const CorrectionCell cell = cellOf(release, bin, site);
    if (tables_.noDataCells.count(cell))
        return notAvailable;
    const auto found = factors.find(cell);
    return found == factors.end() ? notAvailable : found->second;
}

double TagLifeCorrection::correctionVariance(int release, int bin, int site) const
{
    const CorrectionCell cell = cellOf(release, bin, site);
    if (tables_.noDataCells.count(cell))
        return notAvailable;
    const auto found = tables_.variances.find(cell);
    return found == tables_.variances.end() ? notAvailable : found->second;
}

double TagLifeCorrection::correctionCovariance(int release1, int bin1, int site1, int release2,
                                               int bin2, int site2) const
{
    const CorrectionCell first = cellOf(release1, bin1, site1);
    const CorrectionCell second = cellOf(release2, bin2, site2);
    if (tables_.noDataCells.count(first) || tables_.noDataCells.count(second))
        return notAvailable;
    const auto found = tables_.covariances.find({first, second});
    return found == tables_.covariances.end() ? notAvailable : found->second;
}

bool TagLifeCorrection::usesVirtualRelease(int binId, int siteId) const
{
    return settings_.usingVirtualRelease && siteId != firstSiteId_ &&
           virtualBinIds_.contains(binId);
}

double TagLifeCorrection::cellEstimate(int binId, int siteId) const
{
    const double missing = std::numeric_limits<double>::quiet_NaN();
    const QPair<int, int> position = releaseMap_.findBin(binId);
    const int release = position.first;
    const int bin = position.second;
    const int site = releaseMap_.siteIndex(release, siteId);
    if (release < 0 || site < 0)
        return missing;
    const CjsRecordTable& table = site == 0 ? actualBinRecords : binRecords;
    if (release >= static_cast<int>(table.size()) ||
        bin >= static_cast<int>(table[release].size()) || !table[release][bin])
        return missing;
    const zor::CjsCalculator& record = *table[release][bin];
    if (site == 0)
        return record.detection(0, 1);
    return site < record.occasions ? record.detection(0, site) : record.lambda[0];
}

// ---------------------------------------------------------------------------- run

void TagLifeCorrection::run(const SurvivalFunctionMap& functions, StoredTables stored,
                            const CorrectionSettings& settings)
{
    stored_ = false;
    storeError_.clear();
    survivalFunctions_ = functions;
    replicateCurves_.clear();
    replicatesPrepared_ = false;
    settings_ = settings;
    virtualBinIds_ =
        settings.usingVirtualRelease ? environment_.virtualReleaseBinIds() : QVector<int>();
    firstSiteId_ = settings.usingVirtualRelease ? environment_.firstSiteId() : -1;
    iterations_ = settings.storedIterations;
    const QVector<int> activeBinIds = TagsController().activeBinIds(settings.datasetId);
    if (stored == StoredTables::Reuse && TagLifeCorrectionStore::estimatesExist()) {
        clearResults();
        tables_ = TagLifeCorrectionStore::load(settings.datasetId);
        if (storedCoversCells(activeBinIds)) {
            stored_ = true;
            return;
        }
        // Stored without some of its rows: built again, and the whole of it replaced.
        clearResults();
        stored = StoredTables::Replace;
    }
    try {
        prepare(activeBinIds);
        compute(functions);
    } catch (...) {
        for (SurvivalFunction* function : survivalFunctions_)
            function->restore();
        throw;
    }
    store(stored);
}

void TagLifeCorrection::compute(const SurvivalFunctionMap& functions)
{
    iterations_ = settings_.bootstrapIterations;
    clearResults();
    binFunctions_.clear();
    BinsController bins;
    for (auto it = functions.cbegin(); it != functions.cend(); ++it) {
        for (int binId : bins.binIdsOfTagLifeDataset(it.key()))
            binFunctions_[binId] = it.value();
    }
    findNoDataCells();
    computeEstimates();
    const tagLifeFitting::SettingsSnapshot fitSettings;

    CellMap tagLifeVariances;
    CellMap fullVariances;
    PairMap tagLifeCovariances;
    PairMap fullCovariances;
    tagLifeBootstrap(tagLifeVariances, tagLifeCovariances);
    fullBootstrap(fullVariances, fullCovariances);
    combineVariances(tagLifeVariances, fullVariances);
    combineCovariances(tagLifeCovariances, fullCovariances);
}

void TagLifeCorrection::clearResults()
{
    tables_ = CorrectionTables();
    savedEstimates_.clear();
}

const SurvivalFunction* TagLifeCorrection::functionOf(int binId) const
{
    const auto found = binFunctions_.find(binId);
    return found == binFunctions_.end() ? nullptr : found->second;
}

int TagLifeCorrection::timeCount(const CorrectionCell& cell)
{
    TravelTimeData& times = timeData();
    return usesVirtualRelease(cell.bin, cell.site)
               ? times.totalTimesToVirtual(cell.bin, cell.site).size()
               : times.totalTravelTimes(cell.bin, cell.site).size();
}

// A cell without a curve to evaluate (its bin mapped to no fitted tag-life dataset) has no
// factor either, so it counts with the cells short of data.
void TagLifeCorrection::findNoDataCells()
{
    const auto check = [this](const CorrectionCell& cell) {
        if (timeCount(cell) < minTimes || !functionOf(cell.bin))
            tables_.noDataCells.insert(cell);
    };
    for (const CorrectionCell& cell : cells_)
        check(cell);
    for (const CorrectionCellPair& pair : pairs_) {
        check(pair.first);
        check(pair.second);
    }
}

double TagLifeCorrection::cellFactor(const CorrectionCell& cell, const SurvivalFunction& function)
{
    TravelTimeData& times = timeData();
    if (usesVirtualRelease(cell.bin, cell.site))
        return meanSurvival(function, times.totalTravelTimes(cell.bin, cell.site),
                            times.totalTimesToVirtual(cell.bin, cell.site));
    return meanSurvival(function, times.totalTravelTimes(cell.bin, cell.site));
}

void TagLifeCorrection::computeEstimates()
{
    for (const CorrectionCell& cell : cells_) {
        if (!tables_.noDataCells.count(cell))
            tables_.estimates[cell] = cellFactor(cell, *functionOf(cell.bin));
    }
}

// ---------------------------------------------------------------------------- cells and pairs

void TagLifeCorrection::addPair(int bin1, int site1, int bin2, int site2)
{
    pairs_.insert(CorrectionCellPair{{bin1, site1}, {bin2, site2}});
}

std::vector<CorrectionCell> TagLifeCorrection::binCells(int release, int bin) const
{
    const int binId = releaseMap_.binId(release, bin);
    std::vector<CorrectionCell> binCells;
    for (int site = isActualRelease(release) ? 1 : 0;
         site < releaseMap_.releaseSiteIds()[release].size(); ++site)
        binCells.push_back({binId, releaseMap_.siteId(release, site)});
    return binCells;
}

void TagLifeCorrection::addBinCells(int release, int bin)
{
    for (const CorrectionCell& cell : binCells(release, bin))
        cells_.insert(cell);
}

void TagLifeCorrection::addConsecutivePairs(int release, int bin, int firstSite, int lastSite)
{
    const int binId = releaseMap_.binId(release, bin);
    for (int site = firstSite; site < lastSite; ++site)
        addPair(binId, releaseMap_.siteId(release, site), binId,
                releaseMap_.siteId(release, site + 1));
}

void TagLifeCorrection::addRecords(int release, int bin, const zor::StatisticsI* statistics,
                                   const zor::StatisticsI* actualStatistics)
{
    const std::size_t rows = static_cast<std::size_t>(releaseMap_.releaseCount());
    binRecords.resize(rows);
    actualBinRecords.resize(rows);
    const std::size_t bins = static_cast<std::size_t>(releaseMap_.releaseBinIds()[release].size());
    binRecords[release].resize(bins);
    actualBinRecords[release].resize(bins);
    if (statistics)
        binRecords[release][bin] = std::make_unique<zor::CjsCalculator>(*statistics);
    if (actualStatistics)
        actualBinRecords[release][bin] = std::make_unique<zor::CjsCalculator>(*actualStatistics);
}

bool TagLifeCorrection::isActualRelease(int release) const
{
    return releaseMap_.siteId(release, 0) == -1;
}

// ---------------------------------------------------------------------------- storing

void TagLifeCorrection::store(StoredTables stored)
{
    std::vector<StoredCurve> curves;
    for (auto it = survivalFunctions_.cbegin(); it != survivalFunctions_.cend(); ++it)
        curves.push_back({it.key(), it.value()->name(), it.value()->truncationCount()});
    stored_ = TagLifeCorrectionStore::save(tables_, curves, iterations_,
                                           stored == StoredTables::Replace, &storeError_);
}

bool TagLifeCorrection::storedCoversCells(const QVector<int>& activeBinIds) const
{
    for (int r = 0; r < releaseMap_.releaseCount(); ++r) {
        for (int b = 0; b < releaseMap_.releaseBinIds()[r].size(); ++b) {
            if (!activeBinIds.contains(releaseMap_.binId(r, b)))
                continue;
            for (const CorrectionCell& cell : binCells(r, b)) {
                if (!tables_.estimates.count(cell) && !tables_.noDataCells.count(cell))
                    return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------- bootstraps

// What a full-bootstrap replicate of a cell draws from, once per correction. Where the fish's
// holds are all alike (one activation and one release per lot) a drawn time plus the hold
// depends only on the time drawn, so the sums are tables the memo evaluates once per replicate,
// shared by the cells of a release and site with the same hold.
struct TagLifeCorrection::ReplicateSource {
    int releaseId = 0;
    int siteId = 0;
    bool virtualRelease = false;
    QVector<double> holdTimes;
    QVector<double> pureTravelTimes;
    QVector<double> pureTimesToVirtual;
    std::shared_ptr<const TimeTable> heldTravelTimes;
    std::shared_ptr<const TimeTable> heldTimesToVirtual;
    // Where each of pureTimesToVirtual lies in heldTimesToVirtual once that is a table shared
    // with other sources (null while the table is the source's own, parallel to its times).
    std::shared_ptr<const std::vector<std::uint32_t>> toVirtualPositions;

    bool drawable() const
    {
        return !holdTimes.isEmpty() && !pureTravelTimes.isEmpty() &&
               (!virtualRelease || !pureTimesToVirtual.isEmpty());
    }
    // Draws one time per hold with replacement, adding the holds; false, drawing nothing, for a
    // cell without holds or times to draw from.
    bool draw(CellDraws& draws, zor::RandomGenerator& generator) const
    {
        if (!drawable())
            return false;
        const int n = holdTimes.size();
        if (heldTravelTimes) {
            zor::resampleIndexes(pureTravelTimes.size(), draws.travelAt, n, generator);
            if (virtualRelease) {
                zor::resampleIndexes(pureTimesToVirtual.size(), draws.toVirtualAt, n, generator);
                if (toVirtualPositions) {
                    for (std::uint32_t& at : draws.toVirtualAt)
                        at = (*toVirtualPositions)[at];
                }
            }
            return true;
        }
        draws.travel.resize(0);
        zor::resample(pureTravelTimes, draws.travel, n, generator);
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

    double factor(const CellDraws& draws, SurvivalMemo& memo) const
    {
        const int n = holdTimes.size();
        if (heldTravelTimes) {
            const TimeIndexes travel{heldTravelTimes.get(), draws.travelAt.data(), n};
            return virtualRelease ? memo.meanRatio(travel, {heldTimesToVirtual.get(),
                                                            draws.toVirtualAt.data(), n})
                                  : memo.mean(travel);
        }
        return virtualRelease
                   ? memo.meanRatio(draws.travel.constData(), draws.toVirtual.constData(), n)
                   : memo.mean(draws.travel.constData(), n);
    }

    // The tables of held times, those of another source of the same release, site and hold
    // when there is one.
    void makeHeldTimes(const std::map<CorrectionCell, std::unique_ptr<ReplicateSource>>& others)
    {
        if (!drawable() || !sameHolds(holdTimes))
            return;
        const double hold = holdTimes.constFirst();
        for (const auto& entry : others) {
            const ReplicateSource* other = entry.second.get();
            if (other && other != this && other->heldTravelTimes && other->releaseId == releaseId &&
                other->siteId == siteId && other->virtualRelease == virtualRelease &&
                std::memcmp(&other->holdTimes.constFirst(), &hold, sizeof hold) == 0) {
                heldTravelTimes = other->heldTravelTimes;
                heldTimesToVirtual = other->heldTimesToVirtual;
                toVirtualPositions = other->toVirtualPositions;
                return;
            }
        }
        heldTravelTimes = heldTimes(pureTravelTimes, hold);
        if (virtualRelease)
            heldTimesToVirtual = heldTimes(pureTimesToVirtual, hold);
    }

    // Gives the sources of each release and hold that draw held times to the virtual release one
    // table of those times, distinct, and each source the positions of its own times in it: a
    // fish's time to the virtual release is the same at every site, so a replicate evaluates
    // each once for all of the release's cells.
    static void
    shareTimesToVirtual(const std::map<CorrectionCell, std::unique_ptr<ReplicateSource>>& sources)
    {
        std::map<std::pair<int, std::uint64_t>, std::vector<ReplicateSource*>> groups;
        for (const auto& entry : sources) {
            ReplicateSource* source = entry.second.get();
            if (source && source->heldTimesToVirtual && !source->toVirtualPositions)
                groups[{source->releaseId, bitsOf(source->holdTimes.constFirst())}].push_back(
                    source);
        }
        for (const auto& [key, members] : groups) {
            const double hold = members.front()->holdTimes.constFirst();
            std::vector<std::uint64_t> distinct;
            for (const ReplicateSource* source : members) {
                for (double t : source->pureTimesToVirtual)
                    distinct.push_back(bitsOf(t + hold));
            }
            std::sort(distinct.begin(), distinct.end());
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
};

TagLifeCorrection::DatasetData& TagLifeCorrection::datasetData(int tagLifeDatasetId)
{
    std::unique_ptr<DatasetData>& data = datasetData_[tagLifeDatasetId];
    if (!data) {
        data = std::make_unique<DatasetData>();
        data->failureTimes = TagLifeDataController().failureTimes(tagLifeDatasetId);
        for (int binId : BinsController().binIdsOfTagLifeDataset(tagLifeDatasetId))
            data->binIds.insert(binId);
    }
    return *data;
}

// Each refit is an attempt with a generator of its own, taken in attempt order, so the results
// and the generator's position afterwards do not depend on the number of threads. An optimizer
// error in a refit ends the run.
void TagLifeCorrection::tagLifeBootstrap(CellMap& variances, PairMap& covariances)
{
    for (auto it = survivalFunctions_.cbegin(); it != survivalFunctions_.cend(); ++it) {
        SurvivalFunction& function = *it.value();
        DatasetData& data = datasetData(it.key());
        std::vector<CorrectionCell> ownCells;
        std::vector<CellTimeTables::Cell> ownTimes;
        TravelTimeData& times = timeData();
        for (const CorrectionCell& cell : cells_) {
            if (tables_.noDataCells.count(cell) || functionOf(cell.bin) != &function)
                continue;
            ownCells.push_back(cell);
            ownTimes.push_back({cell.bin, times.totalTravelTimes(cell.bin, cell.site),
                                usesVirtualRelease(cell.bin, cell.site)
                                    ? times.totalTimesToVirtual(cell.bin, cell.site)
                                    : QVector<double>()});
        }
        const CellTimeTables cellTimes(ownTimes);
        CellReplicates replicates;
        runBootstrapAttempts(
            function, data.failureTimes, iterations_,
            [&](SurvivalMemo& memo, zor::RandomGenerator&, std::vector<double>& factors) {
                factors.reserve(static_cast<std::size_t>(cellTimes.size()));
                for (int c = 0; c < cellTimes.size(); ++c)
                    factors.push_back(cellTimes.factor(c, memo));
            },
            [&](const std::vector<double>& factors) {
                for (size_t c = 0; c < ownCells.size(); ++c)
                    replicates.append(ownCells[c], factors[c]);
            },
            tagLifeBootstrapFailures, [this] { prepareReplicateSources(); });
        replicates.addVariances(variances);
        replicates.addCovariances(pairs_, covariances);
    }
}

const TagLifeCorrection::ReplicateSource&
TagLifeCorrection::replicateSource(const CorrectionCell& cell)
{
    std::unique_ptr<ReplicateSource>& source = replicateSources_[cell];
    if (!source) {
        source = std::make_unique<ReplicateSource>();
        TravelTimeData& times = timeData();
        const int releaseId = environment_.releaseIdOfBin(cell.bin);
        source->releaseId = releaseId;
        source->siteId = cell.site;
        source->virtualRelease = usesVirtualRelease(cell.bin, cell.site);
        source->holdTimes = times.holdTimes(cell.bin, cell.site);
        source->pureTravelTimes = times.pureTravelTimes(releaseId, cell.site);
        if (source->virtualRelease)
            source->pureTimesToVirtual = times.pureTimesToVirtual(releaseId, cell.site);
        source->makeHeldTimes(replicateSources_);
    }
    return *source;
}

void TagLifeCorrection::prepareReplicateSources()
{
    for (auto it = survivalFunctions_.cbegin(); it != survivalFunctions_.cend(); ++it) {
        const DatasetData& data = datasetData(it.key());
        for (const auto& entry : tables_.estimates) {
            if (data.binIds.count(entry.first.bin))
                replicateSource(entry.first);
        }
    }
    ReplicateSource::shareTimesToVirtual(replicateSources_);
}

// As the tag-life bootstrap, with the fish's times drawn after a successful refit from the
// attempt's generator. A cell without times to draw keeps its point factor in every replicate.
void TagLifeCorrection::fullBootstrap(CellMap& variances, PairMap& covariances)
{
    savedEstimates_ = tables_.estimates;
    TagLifeDatasetsController datasets;
    for (auto it = survivalFunctions_.cbegin(); it != survivalFunctions_.cend(); ++it) {
        SurvivalFunction& function = *it.value();
        const QString name = datasets.name(it.key());
        DatasetData& data = datasetData(it.key());
        // The entries of estimates a replicate redraws, in their order, and whether each is one
        // of the function's own cells, whose factors the replicates collect.
        struct Entry {
            CorrectionCell cell;
            double point;
            const ReplicateSource* source;
            bool own;
        };
        std::vector<Entry> entries;
        for (const auto& [cell, factor] : tables_.estimates) {
            if (data.binIds.count(cell.bin))
                entries.push_back(
                    {cell, factor, &replicateSource(cell),
                     !tables_.noDataCells.count(cell) && functionOf(cell.bin) == &function});
        }
        ReplicateSource::shareTimesToVirtual(replicateSources_);
        CellReplicates replicates;
        runBootstrapAttempts(
            function, data.failureTimes, iterations_,
            [&](SurvivalMemo& memo, zor::RandomGenerator& generator, std::vector<double>& factors) {
                CellDraws drawn;
                factors.reserve(entries.size());
                for (const Entry& entry : entries)
                    factors.push_back(entry.source->draw(drawn, generator)
                                          ? entry.source->factor(drawn, memo)
                                          : entry.point);
            },
            [&](const std::vector<double>& factors) {
                for (size_t e = 0; e < entries.size(); ++e) {
                    if (entries[e].own)
                        replicates.append(entries[e].cell, factors[e]);
                }
            },
            fullBootstrapFailures + name.toStdString());
        replicates.addVariances(variances);
        replicates.addCovariances(pairs_, covariances);
    }
    restoreEstimates();
}

void TagLifeCorrection::combineVariances(const CellMap& tagLifeVariances,
                                         const CellMap& fullVariances)
{
    for (const CorrectionCell& cell : cells_) {
        if (tables_.noDataCells.count(cell))
            continue;
        const auto tagLife = tagLifeVariances.find(cell);
        const auto full = fullVariances.find(cell);
        if (tagLife == tagLifeVariances.end() || full == fullVariances.end())
            continue;
        const double p = cellEstimate(cell.bin, cell.site);
        const double t = tagLife->second;
        tables_.variances[cell] =
            std::isnan(p) ? 0.0 : t + (1.0 - p) * std::max(full->second - t, 0.0);
    }
}

void TagLifeCorrection::combineCovariances(const PairMap& tagLifeCovariances,
                                           const PairMap& fullCovariances)
{
    for (const CorrectionCellPair& pair : pairs_) {
        if (tables_.noDataCells.count(pair.first) || tables_.noDataCells.count(pair.second))
            continue;
        double value = 0.0;
        if (functionOf(pair.first.bin) == functionOf(pair.second.bin)) {
            const auto tagLife = tagLifeCovariances.find(pair);
            const auto full = fullCovariances.find(pair);
            if (tagLife == tagLifeCovariances.end() || full == fullCovariances.end())
                continue;
            const double p1 = cellEstimate(pair.first.bin, pair.first.site);
            const double p2 = cellEstimate(pair.second.bin, pair.second.site);
            const double t = tagLife->second;
            value = std::isnan(p1) || std::isnan(p2)
                        ? 0.0
                        : t + (1.0 - p1) * (1.0 - p2) * std::max(full->second - t, 0.0);
        }
        tables_.covariances[pair] = value;
        tables_.covariances[pair.reversed()] = value;
    }
}

void TagLifeCorrection::saveEstimates()
{
    savedEstimates_ = tables_.estimates;
    ensureReplicatesPrepared();
}

void TagLifeCorrection::restoreEstimates()
{
    tables_.estimates = savedEstimates_;
    for (SurvivalFunction* function : survivalFunctions_)
        function->restore();
}

bool TagLifeCorrection::replicateAll(QString& errorText)
{
    zor::RandomGenerator generator(zor::Random::instance().next());
    ensureReplicatesPrepared();
    ReplicateWork work = ownReplicateWork();
    return replicate(work, generator, tables_.estimates, &errorText);
}

bool TagLifeCorrection::bootstrapReplicate(int tagLifeDatasetId)
{
    zor::RandomGenerator generator(zor::Random::instance().next());
    ensureReplicatesPrepared();
    const int curve = survivalFunctions_.keys().indexOf(tagLifeDatasetId);
    if (curve < 0)
        return false;
    ReplicateWork work = ownReplicateWork();
    return replicateCurve(curve, work, generator, tables_.estimates, nullptr);
}

// What a replicate draws for one curve, in its order.
struct TagLifeCorrection::ReplicateCurve {
    const DatasetData* data = nullptr;
    std::vector<std::pair<CorrectionCell, const ReplicateSource*>> cells;
};

TagLifeCorrection::ReplicateWork::ReplicateWork() = default;
TagLifeCorrection::ReplicateWork::ReplicateWork(ReplicateWork&&) noexcept = default;
TagLifeCorrection::ReplicateWork&
TagLifeCorrection::ReplicateWork::operator=(ReplicateWork&&) noexcept = default;
TagLifeCorrection::ReplicateWork::~ReplicateWork() = default;

void TagLifeCorrection::prepareReplicates()
{
    replicateCurves_.clear();
    for (auto it = survivalFunctions_.cbegin(); it != survivalFunctions_.cend(); ++it) {
        ReplicateCurve curve;
        const DatasetData& data = datasetData(it.key());
        curve.data = &data;
        for (const auto& entry : tables_.estimates) {
            if (!data.binIds.count(entry.first.bin))
                continue;
            const ReplicateSource& source = replicateSource(entry.first);
            curve.cells.emplace_back(entry.first, &source);
        }
        replicateCurves_.push_back(std::move(curve));
    }
    ReplicateSource::shareTimesToVirtual(replicateSources_);
    replicatesPrepared_ = true;
}

void TagLifeCorrection::ensureReplicatesPrepared()
{
    if (!replicatesPrepared_)
        prepareReplicates();
}

int TagLifeCorrection::replicateCurveCount() const
{
    return static_cast<int>(replicateCurves_.size());
}

TagLifeCorrection::ReplicateWork TagLifeCorrection::ownReplicateWork() const
{
    ReplicateWork work;
    for (SurvivalFunction* function : survivalFunctions_)
        work.curves.push_back(function);
    return work;
}

TagLifeCorrection::ReplicateWork TagLifeCorrection::copiedReplicateWork() const
{
    ReplicateWork work;
    for (const SurvivalFunction* function : survivalFunctions_) {
        work.copies.push_back(function ? function->clone() : nullptr);
        work.curves.push_back(work.copies.back().get());
    }
    return work;
}

bool TagLifeCorrection::replicate(ReplicateWork& work, zor::RandomGenerator& generator,
                                  CellMap& factors, QString* errorText) const
{
    for (int curve = 0; curve < replicateCurveCount(); ++curve) {
        if (!replicateCurve(curve, work, generator, factors, errorText))
            return false;
    }
    return true;
}

bool TagLifeCorrection::replicateCurve(int curve, ReplicateWork& work,
                                       zor::RandomGenerator& generator, CellMap& factors,
                                       QString* errorText) const
{
    SurvivalFunction* refitted = work.curves[static_cast<size_t>(curve)];
    if (!refitted)
        return false;
    work.sample.resize(0);
    zor::resample(replicateCurves_[static_cast<size_t>(curve)].data->failureTimes, work.sample, 0,
                  generator);
    // An optimizer that gives up on one resample fails that replicate, like a failed
    // covariance step.
    bool fitted = false;
    try {
        fitted = refitted->fit(work.sample);
        if (!fitted && errorText)
            *errorText = refitted->errorText();
    } catch (const NR3::NRError& error) {
        if (errorText)
            *errorText = QString::fromUtf8(error.message);
    } catch (const std::exception& error) {
        if (errorText)
            *errorText = QString::fromUtf8(error.what());
    }
    if (!fitted)
        return false;
    if (work.memo)
        work.memo->rebind(*refitted);
    else
        work.memo = std::make_unique<SurvivalMemo>(*refitted);
    replicateFactors(curve, *work.memo, generator, factors);
    return true;
}

void TagLifeCorrection::replicateFactors(int curve, SurvivalMemo& memo,
                                         zor::RandomGenerator& generator, CellMap& factors) const
{
    CellDraws draws;
    for (const auto& [cell, source] : replicateCurves_[static_cast<size_t>(curve)].cells) {
        if (source->draw(draws, generator))
            factors[cell] = source->factor(draws, memo);
    }
}

} // namespace sorel
