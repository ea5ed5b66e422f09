#pragma once

#include "estimation/taglife/BinCurves.h"
#include "estimation/taglife/CellTimes.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/CorrectionVariances.h"
#include "estimation/taglife/FactorReplicates.h"
#include "estimation/taglife/ReplicateInputs.h"
#include "estimation/taglife/SurvivalFunctionMap.h"
#include "estimation/taglife/TagLifeBins.h"
#include "estimation/taglife/TagLifeBootstraps.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "studydb/queries/CorrectionCell.h"
#include "studydb/queries/TagLifeCorrectionStore.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TravelTimeData;

namespace zor {
struct CjsCalculator;
class RandomGenerator;
class StatisticsI;
} // namespace zor

namespace sorel {

class ReleaseMap;
class SorelEnvironment;
class SurvivalFunction;

// The tag-life correction of one dataset and design: for every cell (bin, detection site) the
// mean, over the bin's fish detected at the site, of the tag survival function at the fish's
// travel time (PointFactors), with variances and covariances from the two bootstraps
// (TagLifeBootstraps) combined by the chance of missing a fish at the site
// (CorrectionVariances). Results are stored in the correction's tables in one transaction
// (TagLifeCorrectionStore) and read back, instead of recomputed, while the tag-life datasets are
// marked as having estimates. For the variance bootstrap of the modeled estimates it draws
// replicates of its factors through one routine (FactorReplicates).
//
// A cell with fewer than PointFactors::minTimes times, or whose bin is mapped to no tag-life
// dataset of the functions given, has no factor: it is a no-data cell and the correction is not
// complete. The designs add the cells and pairs they need, the closed-form records that give
// each cell's capture probability, and the travel times they read.
class TagLifeCorrection : public QObject, public TagLifeCorrectionI {
    Q_OBJECT

public:
    using CellMap = std::map<CorrectionCell, double>;
    using PairMap = std::map<CorrectionCellPair, double>;
    using ReplicateWork = FactorReplicates::Work;

    // Neither is owned; both must outlive the correction.
    TagLifeCorrection(const SorelEnvironment& environment, const ReleaseMap& releaseMap);
    ~TagLifeCorrection() override;

    double correction(int release, int bin, int site) const override;
    double correctionVariance(int release, int bin, int site) const override;
    double correctionCovariance(int release1, int bin1, int site1, int release2, int bin2,
                                int site2) const override;
    bool isComplete() const override { return tables_.noDataCells.empty(); }

    // What a run does with the stored tables: reads them while the tag-life datasets have
    // estimates, or first empties them (the data manager's StoredCorrections stage), in the
    // run's own transaction, so that it computes and replaces them.
    enum class StoredTables { Reuse, Replace };

    // Loads the stored results when the tag-life datasets have estimates and the tables, read
    // whole, hold all that the design's cells and pairs need (isWhole); otherwise computes the
    // factors and both bootstraps, then stores everything, with the curves and the iteration
    // count used, in one transaction (with Replace, or after tables found short or not read
    // whole, emptying the tables first in it), so that a crash or a refused write leaves the
    // earlier tables.
    // An exception passes on with nothing written (NR3::NRError after too many failed refits
    // or from an optimizer that gives up on a refit). A run is not cancellable.
    // The functions are not owned; they must outlive the correction. Each is back at its own
    // fit afterwards. The run reads no setting but those given (CorrectionSettings, read by the
    // caller before it): its dataset, the virtual release and the iteration counts.
    // It reads the bins mapped to the functions' datasets once, as it starts (TagLifeBins): the
    // point factors and every replicate of this correction take them from that reading.
    virtual void run(const SurvivalFunctionMap& functions, const CorrectionSettings& settings,
                     StoredTables stored = StoredTables::Reuse);
    // Told on the run's thread, while a run computes its bootstraps, how many of their
    // replicates are done of how many: first none, then as they are taken from every thread
    // (looked at every 20 ms, and at the end of each curve's bootstrap), last all of them; never
    // while it reads the stored tables. Telling it changes nothing that the run draws or
    // computes, and holds none of its workers.
    using Progress = std::function<void(int done, int total)>;
    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // After run: the results are those of the stored tables (read from them, or written by
    // the run and committed). When not, the store was refused (its begin, a write or its
    // commit), nothing of it was written, and the results are not to be used.
    bool isStored() const { return stored_; }
    // After a refused store: the database's text of why.
    const QString& storeError() const { return storeError_; }
    // The capture probability of the cell from the design's closed-form records: at site index
    // s > 0 the detection probability at occasion s (lambda at the last site), at site index 0
    // (V1 rows) the detection probability at the first active site seen from the actual
    // release. Not a number for a cell without a record.
    virtual double cellEstimate(int binId, int siteId) const;
    virtual TravelTimeData& timeData() = 0;

    // With the virtual release on: whether the bin lies in the virtual release and the site is
    // not the first active site, where the virtual release is formed.
    bool usesVirtualRelease(int binId, int siteId) const;

    // The run's steps after its point factors, on the curves and factors of the last run: the
    // two bootstraps (each refits the curves in place, the full one puts them back at their fits
    // afterwards) and the combination of their variances and covariances into the results, by
    // the capture probabilities of cellEstimate.
    void tagLifeBootstrap(CellMap& variances, PairMap& covariances);
    void fullBootstrap(CellMap& variances, PairMap& covariances);
    void combineVariances(const CellMap& tagLifeVariances, const CellMap& fullVariances);
    void combineCovariances(const PairMap& tagLifeCovariances, const PairMap& fullCovariances);

    // For the variance bootstrap of the modeled estimates: keep the point factors (and read
    // what the replicates draw from, as prepareReplicates does), replace the factors of the
    // cells by one replicate at a time, and put the point factors and fits back. A caller that
    // draws many replicates holds a tagLifeFitting::SettingsSnapshot around them, so that the
    // refits read the optimizer settings once.
    void saveEstimates();
    // One attempt of the variance bootstrap on the correction's own curves and factors: replicate
    // below, drawn from generator; at the first failure, false with the failing fit's error text
    // (or its optimizer's error).
    bool replicateAll(zor::RandomGenerator& generator, QString& errorText);
    // The same for the curve of one tag-life dataset alone: false when it has none or its refit
    // fails, the factors then unchanged.
    bool bootstrapReplicate(int tagLifeDatasetId);
    void restoreEstimates();

    // The factor of a cell (release, bin and site indexes) in factors, a copy of estimates()
    // with replicate values, as correction() reads estimates().
    double correctionIn(const CellMap& factors, int release, int bin, int site) const;

    // Reads what the replicates draw from (on the run's thread, after run); afterwards the
    // operations below read only that and what they are given, so that they may run on any
    // thread at once, each with work, a generator and factors of its own.
    void prepareReplicates();
    // Work of copies of the curves, for one worker.
    ReplicateWork copiedReplicateWork() const;
    // The one replicate every variance bootstrap draws (FactorReplicates::replicate) on the
    // correction's curves and cells.
    bool replicate(ReplicateWork& work, zor::RandomGenerator& generator, CellMap& factors,
                   QString* errorText) const;
    // The replicates as last prepared.
    const FactorReplicates& replicates() const { return replicates_; }

    // The map that turns (release, bin, site) indexes into cells.
    const ReleaseMap& releaseMap() const { return releaseMap_; }
    const CellMap& estimates() const { return tables_.estimates; }
    const CellMap& variances() const { return tables_.variances; }
    const PairMap& covariances() const { return tables_.covariances; }
    const std::set<CorrectionCell>& noDataCells() const { return tables_.noDataCells; }
    const std::set<CorrectionCell>& cells() const { return cells_; }
    const std::set<CorrectionCellPair>& pairs() const { return pairs_; }
    int iterations() const { return iterations_; }

signals:
    // Declared for the data manager to relay; nothing emits it.
    void bootstrapEstimationError(int iteration, const QString& kind, const QString& message);

protected:
    using CjsRecord = std::unique_ptr<zor::CjsCalculator>;
    using CjsRecordTable = std::vector<std::vector<CjsRecord>>;

    // The design's cells and pairs for the active bins, and its closed-form records.
    virtual void prepare(const QVector<int>& activeBinIds) = 0;

    const SorelEnvironment& environment() const { return environment_; }
    // The settings of the run under way (or of the last one).
    const CorrectionSettings& settings() const { return settings_; }
    void addPair(int bin1, int site1, int bin2, int site2);
    // The cells of bin index b of release r: the bin at every site of the release map's row
    // below the release itself (from site index 1 in rows that begin with the release, else
    // from 0).
    void addBinCells(int release, int bin);
    // The release map's pairs of bin index b of release r at consecutive site indexes in
    // first to last.
    void addConsecutivePairs(int release, int bin, int firstSite, int lastSite);

    // The closed-form records of bin index b of release r: of the bin's statistics as the
    // estimates count them and, when given (V1 rows), of its histories from its actual release.
    void addRecords(int release, int bin, const zor::StatisticsI* statistics,
                    const zor::StatisticsI* actualStatistics = nullptr);
    // Whether the release's row of sites begins at its release rather than at the first
    // active site (a V1 row).
    bool isActualRelease(int release) const;

    // Per release index and bin index: the bin's record, and for V1 rows the record of the
    // bin's histories from its actual release (null elsewhere and for inactive bins).
    CjsRecordTable binRecords;
    CjsRecordTable actualBinRecords;

private:
    // The point factors, both bootstraps and their combination.
    void compute(const SurvivalFunctionMap& functions);
    // The times of the cells as the run's virtual release has them.
    CellTimes cellTimes();
    TagLifeBootstraps::Inputs bootstrapInputs(const CellTimes& times) const;
    // The replicates of both bootstraps of the run, or 0 when no progress is told.
    int progressTotal() const;
    CorrectionVariances combination() const;
    // The run's one transaction of writes; sets stored_, or storeError_ when it is refused.
    void store(StoredTables stored);
    // Reads the stored tables of the dataset into the results when they are read whole and
    // isWhole; otherwise leaves the results empty and returns false.
    bool loadWholeStored(int datasetId);
    // Whether tables hold what a computed correction of the design's cells and pairs does (the
    // pairs are those the corrected estimates read): a factor or a no-data mark for every cell
    // and for both cells of every pair, a variance for every cell with a factor, and the
    // covariance of every pair of cells with factors in both orders, which the estimates read
    // either way.
    bool isWhole(const CorrectionTables& tables) const;
    void clearResults();
    // Prepares the replicates unless they are.
    void ensureReplicatesPrepared();
    CorrectionCell cellOf(int release, int bin, int site) const;

    const SorelEnvironment& environment_;
    const ReleaseMap& releaseMap_;
    CorrectionSettings settings_;
    VirtualReleaseCells virtualRelease_;

    SurvivalFunctionMap survivalFunctions_;
    TagLifeBins tagLifeBins_; // of the last run, read by replicateInputs_ too
    BinCurves binCurves_;
    std::set<CorrectionCell> cells_;
    std::set<CorrectionCellPair> pairs_;
    int iterations_ = 0;
    CorrectionTables tables_;
    CellMap savedEstimates_;
    bool stored_ = false;
    QString storeError_;
    Progress progress_;

    // Read once per correction, reused by every replicate.
    ReplicateInputs replicateInputs_;
    FactorReplicates replicates_;
};

} // namespace sorel
