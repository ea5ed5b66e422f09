/*
 * Computes the correction factors of the cells with their variances and covariances, or takes them
 * from the store when they are whole there. run calls prepare before anything reads cells_ and
 * pairs_, then either loads the stored tables or computes point factors, bootstraps them twice and
 * combines the results in tables_, which the lookups read and store saves. The bootstraps refit
 * the curves in place, so fullBootstrap restores them at its end and run does so on an exception.
 * Replicates drawn later through replicateAll or bootstrapReplicate overwrite tables_.estimates
 * until restoreEstimates is called.
 */
#include "estimation/taglife/TagLifeCorrection.h"

#include "estimation/environment/SorelEnvironment.h"
#include "estimation/taglife/PointFactors.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/TagLifeFitting.h"
#include "numerics/statistics/CjsCalculator.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "studydb/queries/TagsController.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sorel {

namespace {

// What the correction lookups return for a no-data cell or an absent entry; cellEstimate returns
// NaN instead.
constexpr double notAvailable = -1.0;

} // namespace

TagLifeCorrection::TagLifeCorrection(const SorelEnvironment& environment,
                                     const ReleaseMap& releaseMap)
    : environment_(environment), releaseMap_(releaseMap),
      replicateInputs_(environment, tagLifeBins_)
{
}

TagLifeCorrection::~TagLifeCorrection() = default;

// ---------------------------------------------------------------------------- reads

CorrectionCell TagLifeCorrection::cellOf(int release, int bin, int site) const
{
    // Turns positions within the release map into the bin and site ids that key every table.
    return {releaseMap_.binId(release, bin), releaseMap_.siteId(release, site)};
}

double TagLifeCorrection::correction(int release, int bin, int site) const
{
    return correctionIn(tables_.estimates, release, bin, site);
}

double TagLifeCorrection::correctionIn(const CellMap& factors, int release, int bin, int site) const
{
    const CorrectionCell cell = cellOf(release, bin, site);
    // The no-data mark wins over any factor, and it is read from tables_ even when factors is
    // another map.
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
    // Looked up in the order given, without trying the reverse. Stored tables are accepted by
    // isWhole only if they hold both orders.
    const auto found = tables_.covariances.find({first, second});
    return found == tables_.covariances.end() ? notAvailable : found->second;
}

bool TagLifeCorrection::usesVirtualRelease(int binId, int siteId) const
{
    return virtualRelease_.contains({binId, siteId});
}

// Reads a cell's estimate from the records kept by addRecords, or NaN when the bin, the site or
// the record is missing.
double TagLifeCorrection::cellEstimate(int binId, int siteId) const
{
    const double missing = std::numeric_limits<double>::quiet_NaN();
    const QPair<int, int> position = releaseMap_.findBin(binId);
    const int release = position.first;
    const int bin = position.second;
    const int site = releaseMap_.siteIndex(release, siteId);
    if (release < 0 || site < 0)
        return missing;
    // Site 0 has its own set of records, and its estimate is the detection at occasion 1 there.
    const CjsRecordTable& table = site == 0 ? actualBinRecords : binRecords;
    // The tables grow only as addRecords is called, so a row or bin may not exist yet, and an
    // existing slot may be null.
    if (release >= static_cast<int>(table.size()) ||
        bin >= static_cast<int>(table[release].size()) || !table[release][bin])
        return missing;
    const zor::CjsCalculator& record = *table[release][bin];
    if (site == 0)
        return record.detection(0, 1);
    // With 4 occasions, sites 1 to 3 read their detection, while site 4 reads lambda.
    return site < record.occasions ? record.detection(0, site) : record.lambda[0];
}

// ---------------------------------------------------------------------------- run

void TagLifeCorrection::run(const SurvivalFunctionMap& functions,
                            const CorrectionSettings& settings, StoredTables stored)
{
    // State of an earlier run is dropped first; cleared replicates make the next replicate prepare
    // itself again from the new factors.
    stored_ = false;
    storeError_.clear();
    survivalFunctions_ = functions;
    tagLifeBins_ = readTagLifeBins(functions);
    replicates_.clear();
    settings_ = settings;
    virtualRelease_.on = settings.usingVirtualRelease;
    virtualRelease_.binIds =
        settings.usingVirtualRelease ? environment_.virtualReleaseBinIds() : QVector<int>();
    virtualRelease_.firstSiteId = settings.usingVirtualRelease ? environment_.firstSiteId() : -1;
    // Holds for tables taken from the store; compute switches to the bootstrap iterations when
    // they have to be built.
    iterations_ = settings.storedIterations;
    const QVector<int> activeBinIds = TagsController().activeBinIds(settings.datasetId);
    try {
        // Must precede the attempt to load, since isWhole compares the stored rows with cells_ and
        // pairs_.
        prepare(activeBinIds);
        if (stored == StoredTables::Reuse && TagLifeCorrectionStore::estimatesExist()) {
            if (loadWholeStored(settings.datasetId))
                return;
            // Stored without some of its rows, or not read whole: built again, and the whole of
            // it replaced.
            stored = StoredTables::Replace;
        }
        compute(functions);
    } catch (...) {
        // A bootstrap that throws leaves curves refitted to a resample; the caller gets them back
        // with their stored fit.
        for (SurvivalFunction* function : survivalFunctions_)
            function->restore();
        throw;
    }
    // Reached only with newly computed tables. A failed save does not undo them: stored_ and
    // storeError_ carry the outcome.
    store(stored);
}

void TagLifeCorrection::compute(const SurvivalFunctionMap& functions)
{
    iterations_ = settings_.bootstrapIterations;
    clearResults();
    PointFactors point =
        PointFactors::compute(cells_, pairs_, cellTimes(), functions, tagLifeBins_);
    // The bootstraps choose each curve's cells by binCurves_ and noDataCells, so these are in
    // place before either starts.
    binCurves_ = std::move(point.binCurves);
    tables_.noDataCells = std::move(point.noDataCells);
    tables_.estimates = std::move(point.estimates);
    // Stays in scope until both bootstraps and the combining are done.
    const tagLifeFitting::SettingsSnapshot fitSettings;

    CellMap tagLifeVariances;
    CellMap fullVariances;
    PairMap tagLifeCovariances;
    PairMap fullCovariances;
    // Announces the start with nothing done. For 2 curves and 1000 iterations the total is 4000,
    // as both bootstraps count.
    if (const int total = progressTotal())
        progress_(0, total);
    tagLifeBootstrap(tagLifeVariances, tagLifeCovariances);
    // Also puts the curves back, so the combining below, which is handed binCurves_, meets the
    // stored fits.
    fullBootstrap(fullVariances, fullCovariances);
    combineVariances(tagLifeVariances, fullVariances);
    combineCovariances(tagLifeCovariances, fullCovariances);
}

void TagLifeCorrection::clearResults()
{
    tables_ = CorrectionTables();
    savedEstimates_.clear();
}

CellTimes TagLifeCorrection::cellTimes()
{
    // Passes a callable rather than the data, so timeData() is not run here but when the times ask
    // for it. The result refers to this object and must not outlive it.
    return CellTimes([this]() -> TravelTimeData& { return timeData(); }, virtualRelease_);
}

// ---------------------------------------------------------------------------- cells and pairs

void TagLifeCorrection::addPair(int bin1, int site1, int bin2, int site2)
{
    // A set, so adding the same pair again changes nothing; the reversed pair would be a separate
    // entry.
    pairs_.insert(CorrectionCellPair{{bin1, site1}, {bin2, site2}});
}

void TagLifeCorrection::addBinCells(int release, int bin)
{
    const int binId = releaseMap_.binId(release, bin);
    // Site 0 of an actual release has no site id, only -1, and makes no cell. With 4 sites such a
    // release gives sites 1 to 3, another one 0 to 3.
    for (int site = isActualRelease(release) ? 1 : 0;
         site < releaseMap_.releaseSiteIds()[release].size(); ++site)
        cells_.insert({binId, releaseMap_.siteId(release, site)});
}

void TagLifeCorrection::addConsecutivePairs(int release, int bin, int firstSite, int lastSite)
{
    const int binId = releaseMap_.binId(release, bin);
    // lastSite is included as the second of a pair: 1 and 4 give (1,2), (2,3) and (3,4). Equal
    // bounds give none.
    for (int site = firstSite; site < lastSite; ++site)
        addPair(binId, releaseMap_.siteId(release, site), binId,
                releaseMap_.siteId(release, site + 1));
}

void TagLifeCorrection::addRecords(int release, int bin, const zor::StatisticsI* statistics,
                                   const zor::StatisticsI* actualStatistics)
{
    const std::size_t rows = static_cast<std::size_t>(releaseMap_.releaseCount());
    // Resizing to an unchanged size keeps the records already there, so the bins can be added one
    // at a time and in any order.
    binRecords.resize(rows);
    actualBinRecords.resize(rows);
    const std::size_t bins = static_cast<std::size_t>(releaseMap_.releaseBinIds()[release].size());
    binRecords[release].resize(bins);
    actualBinRecords[release].resize(bins);
    // The correction owns calculators built from the statistics. A null argument leaves its slot
    // as it was.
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
    // The curves' names and truncation counts are saved along with the tables, one entry per
    // dataset.
    std::vector<StoredCurve> curves;
    for (auto it = survivalFunctions_.cbegin(); it != survivalFunctions_.cend(); ++it)
        curves.push_back({it.key(), it.value()->name(), it.value()->truncationCount()});
    stored_ = TagLifeCorrectionStore::save(tables_, curves, iterations_,
                                           stored == StoredTables::Replace, &storeError_);
}

bool TagLifeCorrection::loadWholeStored(int datasetId)
{
    // Emptied before loading, so a refused load leaves no results of an earlier run behind.
    clearResults();
    std::optional<CorrectionTables> loaded = TagLifeCorrectionStore::load(datasetId);
    if (loaded && isWhole(*loaded)) {
        tables_ = std::move(*loaded);
        // These tables came from the store, so they count as stored without another save.
        stored_ = true;
        return true;
    }
    return false;
}

// Whether the tables cover everything prepare asked for. One missing row makes run rebuild the
// whole and replace it.
bool TagLifeCorrection::isWhole(const CorrectionTables& tables) const
{
    const auto isNoData = [&](const CorrectionCell& cell) {
        return tables.noDataCells.count(cell) != 0;
    };
    const auto isMarked = [&](const CorrectionCell& cell) {
        return isNoData(cell) || tables.estimates.count(cell);
    };
    for (const CorrectionCell& cell : cells_) {
        // A no-data cell needs only its mark; any other cell needs both an estimate and a
        // variance.
        if (!isMarked(cell) || (!isNoData(cell) && !tables.variances.count(cell)))
            return false;
    }
    for (const CorrectionCellPair& pair : pairs_) {
        // The cells of a pair are checked here too, because a pair can name a cell that is not in
        // cells_.
        if (!isMarked(pair.first) || !isMarked(pair.second))
            return false;
        if (isNoData(pair.first) || isNoData(pair.second))
            continue;
        // Both orders are required, so a covariance can be looked up whichever cell comes first.
        if (!tables.covariances.count(pair) || !tables.covariances.count(pair.reversed()))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------- bootstraps

TagLifeBootstraps::Inputs TagLifeCorrection::bootstrapInputs(const CellTimes& times) const
{
    // Apart from the iteration count and the progress callback, these are references to members
    // and to the caller's times, which must outlive the bootstrap.
    TagLifeBootstraps::Inputs inputs{survivalFunctions_, cells_, pairs_, tables_,
                                     binCurves_,         times,  iterations_, {}};
    if (const int total = progressTotal())
        inputs.progress = [this, total](int done) { progress_(done, total); };
    return inputs;
}

int TagLifeCorrection::progressTotal() const
{
    if (!progress_)
        return 0;
    // Zero means that no progress is told, both without a callback and when there is nothing to
    // count; the clamp turns a negative count into that case.
    return std::max(TagLifeBootstraps::replicateCount(survivalFunctions_, iterations_), 0);
}

void TagLifeCorrection::tagLifeBootstrap(CellMap& variances, PairMap& covariances)
{
    const CellTimes times = cellTimes();
    TagLifeBootstraps(bootstrapInputs(times), replicateInputs_).tagLife(variances, covariances);
}

void TagLifeCorrection::fullBootstrap(CellMap& variances, PairMap& covariances)
{
    // restoreEstimates below copies savedEstimates_ back over the estimates, so they have to be
    // saved first or the point factors would be lost.
    savedEstimates_ = tables_.estimates;
    const CellTimes times = cellTimes();
    TagLifeBootstraps(bootstrapInputs(times), replicateInputs_).full(variances, covariances);
    restoreEstimates();
}

CorrectionVariances TagLifeCorrection::combination() const
{
    // The combining asks for cell estimates through this callback, which answers NaN for a cell
    // without a record.
    return CorrectionVariances(
        binCurves_, [this](int binId, int siteId) { return cellEstimate(binId, siteId); });
}

void TagLifeCorrection::combineVariances(const CellMap& tagLifeVariances,
                                         const CellMap& fullVariances)
{
    combination().combineVariances(cells_, tagLifeVariances, fullVariances, tables_);
}

void TagLifeCorrection::combineCovariances(const PairMap& tagLifeCovariances,
                                           const PairMap& fullCovariances)
{
    combination().combineCovariances(pairs_, tagLifeCovariances, fullCovariances, tables_);
}

// ---------------------------------------------------------------------------- replicates

void TagLifeCorrection::saveEstimates()
{
    // Call before a series of replicates. Preparing here, while the estimates are still the point
    // factors, keeps a replicate's factors from being taken for them.
    savedEstimates_ = tables_.estimates;
    ensureReplicatesPrepared();
}

void TagLifeCorrection::restoreEstimates()
{
    // Undoes replicates in both places they change: the factors and the fitted curves.
    tables_.estimates = savedEstimates_;
    for (SurvivalFunction* function : survivalFunctions_)
        function->restore();
}

bool TagLifeCorrection::replicateAll(zor::RandomGenerator& generator, QString& errorText)
{
    ensureReplicatesPrepared();
    // Works on the correction's own curves and writes into its estimates, so the lookups give the
    // replicate's factors until restoreEstimates.
    ReplicateWork work = FactorReplicates::ownWork(survivalFunctions_);
    return replicates_.replicate(work, generator, tables_.estimates, &errorText);
}

bool TagLifeCorrection::bootstrapReplicate(int tagLifeDatasetId)
{
    // Seeded by one draw from the process-wide generator, taken before the id is checked: an
    // unknown id advances that generator too.
    zor::RandomGenerator generator(zor::Random::instance().next());
    ensureReplicatesPrepared();
    // The curve's position in ascending id order. With datasets 3, 7 and 12, dataset 7 is curve 1,
    // and an id without a curve gives -1.
    const int curve = survivalFunctions_.keys().indexOf(tagLifeDatasetId);
    if (curve < 0)
        return false;
    ReplicateWork work = FactorReplicates::ownWork(survivalFunctions_);
    return replicates_.replicateCurve(curve, work, generator, tables_.estimates, nullptr);
}

void TagLifeCorrection::prepareReplicates()
{
    // Takes the current estimates as its basis, so they must be the point factors at this moment.
    replicates_.prepare(survivalFunctions_, tables_.estimates, replicateInputs_, cellTimes());
}

void TagLifeCorrection::ensureReplicatesPrepared()
{
    if (!replicates_.isPrepared())
        prepareReplicates();
}

TagLifeCorrection::ReplicateWork TagLifeCorrection::copiedReplicateWork() const
{
    // Gives a caller work of its own to pass to replicate, in place of the work on the
    // correction's curves that replicateAll uses.
    return FactorReplicates::copiedWork(survivalFunctions_);
}

bool TagLifeCorrection::replicate(ReplicateWork& work, zor::RandomGenerator& generator,
                                  CellMap& factors, QString* errorText) const
{
    // Writes to the caller's work and factors and leaves tables_ alone. Being const it cannot
    // prepare the replicates, so that has to be done beforehand.
    return replicates_.replicate(work, generator, factors, errorText);
}

} // namespace sorel
