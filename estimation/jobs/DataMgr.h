#pragma once

#include "estimation/jobs/DesignFactory.h"
#include "estimation/jobs/RunInputs.h"
#include "framework/jobs/ThreadEnd.h"
#include "numerics/statistics/Matrix.h"

#include <QFlags>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zor {
class ThreadRunner;
}

namespace sorel {

class CjsClosedFormEstimates;
class CorrectedClosedFormEstimates;
class ModeledEstimates;
class PairedReleaseStatistics;
class ReleaseMap;
class SingleReleaseStatistics;
class SorelEnvironmentDb;
class SorelEstimator;
class SorelLikelihood;
class SurvivalFunction;
class TagLifeCorrection;
class TagLifeCorrectionI;
class TripleReleaseStatistics;
class VarianceBootstrapper;

// The estimation worker: a thread that owns every result computed for the current dataset and
// rebuilds the groups marked out of date by update flags, in stages, in a fixed order.
//
// The GUI thread calls every operation but the stages, and only while the thread is not running,
// except cancel() and correctionPercent(). A result read from here stays valid until the next
// clear, run or replacement.
// The thread's finished() follows every run; after it, isCanceled() tells a cancelled run.
// A run reads the settings it is built from once, as it starts (RunInputs, for the dataset of
// setDataset): its stages build with those values, whatever the settings hold meanwhile.
// A run counts as cancelled only when the cancel stopped one of its stages or made it discard
// what it built: a run decides that once its last stage has returned, and a cancel that comes
// later changes nothing, so a run whose stages all completed is never reported as cancelled.
// A cancelled run keeps the flags of the stages it did not finish; a fit that finished in it
// drops its flag and keeps its modeled estimates, and the full-variance bootstrap's flag goes
// with the run that asked for it however it ended, so that a later run never bootstraps unasked.
//
// The tag-life curves come from the GUI thread (setSurvivalFunctions) and are never fitted or built
// here. The tag-life correction cannot be interrupted and stores its tables in one transaction: a
// cancel that comes while it runs is too late for the estimation-dependency stage, whose correction
// stays in use (the stages after it are still cancelled: the fit does not begin); one that comes
// before the correction begins stops the stage, which then deletes what it built and keeps its
// flag. A correction whose store is refused is not used: the stage ends without one, with the
// runner's error "The tag life correction could not be stored: " and the database's text, and
// nothing else (estimatesUnavailable() is for a correction short of data). A cancelled or failed
// fit leaves no modeled estimates, and the bootstrap runs only after a completed fit of a tag-life
// correction (without one, it reports "Full variance not estimated: no tag-life correction to
// resample." as a status line and leaves is_bootstrap_active false).
class DataMgr : public QThread {
    Q_OBJECT

public:
    // Result groups, OR-ed into the dirty flags.
    enum UpdateFlag : int {
        DatasetDependencies = 1,    // statistics and CJS estimates
        EstimationDependencies = 2, // release map, correction, corrected estimates
        StoredCorrections = 4,      // empty the stored correction tables before the correction
        ModeledEstimation = 8,      // likelihood, fit, covariance, modeled estimates
        VarianceBootstrap = 0x10,   // full-variance bootstrap
        // The combinations the window asks for.
        DatasetAndEstimationDependencies = DatasetDependencies | EstimationDependencies,
        // The tag-life correction afresh: its stage and the emptying of its stored tables.
        CorrectionStages = EstimationDependencies | StoredCorrections,
        // Everything a new dataset changes, the correction afresh included.
        DatasetAndCorrectionStages = DatasetDependencies | CorrectionStages
    };
    Q_DECLARE_FLAGS(UpdateFlags, UpdateFlag)
    // Bits of status().
    enum StatusBit : int { NumericalError = 0x2000000 };
    // Why the estimation-dependency stage of the last run built no correction: None when it
    // built one or did not run; Failed after an error it reported (through
    // bootstrapFailureError, or the runner's error when its store was refused); Canceled when
    // a cancel stopped it.
    enum class CorrectionGap { None, NoStatistics, NoCurves, NoBins, Failed, Canceled };

    // runner: the window's job runner (not owned, must outlive this object), whose cancel flag
    // the numerical jobs poll and through whose signals they report. Creates the estimation and
    // bootstrap jobs on it.
    explicit DataMgr(zor::ThreadRunner* runner, QObject* parent = nullptr);
    // Cancels and waits for a run still going, since a running thread must not be deleted.
    ~DataMgr() override;

    void update(int flags);
    // Adds the flags, reads the run's inputs and starts a run; ignored while a run is active. The
    // cancel requests of this object and of the runner are cleared here, before the thread
    // starts, so that a cancel made at any time after this call reaches the run. The stages of
    // the heldBack flags do not run in this start, whatever the dirty flags hold; their dirty
    // flags stay for a later start.
    void start(int flags, UpdateFlags heldBack = {});
    // Deletes result groups by mask: DatasetDependencies the statistics and CJS estimates;
    // DatasetDependencies or EstimationDependencies the correction, the likelihood, the
    // corrected and the modeled estimates (the release map, the environment and the survival
    // functions stay); ModeledEstimation (also within either of those) the fit: the likelihood,
    // the modeled estimates and the full-variance results; StoredCorrections empties the stored
    // tag-life correction tables and marks no tag-life dataset as having estimates, in one
    // transaction. False when that emptying failed: nothing of it is done, *error (when given)
    // is "The tag life correction tables could not be emptied: " and the database's text, and
    // StoredCorrections stays set (through the ends of runs too) until the tables are emptied or
    // replaced, so that no correction reads them back. The mark outlives this object
    // (StaleCorrectionTables): the first correction of the next session replaces the tables too.
    // When even that mark could not be written, *error says so on a line of its own.
    bool clear(int flags, QString* error = nullptr);
    // Asks the running stages and the runner's jobs to stop; does nothing once the run has
    // decided whether it was cancelled, and between runs.
    void cancel();
    // A new dataset gets a new environment; nothing else is cleared.
    void setDataset(int id);

    // Stores clones of the fitted tag-life curves (tag-life dataset id to curve) for the next
    // estimation-dependency stage; the given curves are not kept. Hand them over before every
    // start that runs that stage. The results built from the previous curves are deleted with
    // them, as clear(EstimationDependencies) does; no flag is marked: the start's flags decide what
    // is rebuilt.
    void setSurvivalFunctions(const std::map<int, const SurvivalFunction*>& functions);
    // Deletes the stored curves and, as setSurvivalFunctions does, the results built from them.
    void clearSurvivalFunctions();
    // Rebuilds the modeled estimates from the last completed fit: with its covariance when one
    // was computed, else without. Without a likelihood or a completed fit, does nothing.
    void updateModeledEstimates();

    int datasetId() const { return datasetId_; }
    UpdateFlags dirtyFlags() const { return UpdateFlags(QFlag(dirtyFlags_.load())); }
    int status() const { return status_; }
    // Whether the last run was cancelled (a cancel stopped one of its stages); false from
    // start() until that run has decided.
    bool isCanceled() const { return runCanceled_.load(); }
    const SorelEnvironmentDb* environment() const { return environment_.get(); }
    // At most one of the three statistics holders exists, the design's.
    const SingleReleaseStatistics* singleStatistics() const { return statistics_.single.get(); }
    const PairedReleaseStatistics* pairedStatistics() const { return statistics_.paired.get(); }
    const TripleReleaseStatistics* tripleStatistics() const { return statistics_.triple.get(); }
    const CjsClosedFormEstimates* cjsEstimates() const { return statistics_.cjs.get(); }
    // The curves the next (or last) tag-life correction runs with.
    const std::map<int, std::unique_ptr<SurvivalFunction>>& survivalFunctions() const
    {
        return survivalFunctions_;
    }
    // The design's tag-life correction, or the fixed-at-one correction when corrections are
    // switched off; null when none was built.
    const TagLifeCorrectionI* correction() const { return correction_.get(); }
    // The correction in use has a factor for every (bin, site) cell.
    bool correctionComplete() const { return correctionComplete_; }
    // While the tag-life correction of a run is built (it cannot be interrupted): the
    // percentage of its bootstraps' replicates done, counted over every thread, 0 until they
    // begin; -1 at any other time. Any thread may ask. The same percentages reach the runner's
    // progress as the replicates are done (setProgressTotal, then setProgress).
    int correctionPercent() const { return correctionPercent_.load(); }
    CorrectionGap correctionGap() const { return correctionGap_; }
    const ReleaseMap* releaseMap() const { return releaseMap_.get(); }
    const CorrectedClosedFormEstimates* correctedEstimates() const
    {
        return correctedEstimates_.get();
    }
    const SorelLikelihood* likelihood() const { return likelihood_.get(); }
    // Null until a fit completed for the current likelihood.
    const ModeledEstimates* modeledEstimates() const { return modeledEstimates_.get(); }
    // Present from construction; its full-variance results stand while isComplete(). They
    // belong to the current fit: a new fit, or a clear that drops it, drops them too, and a
    // bootstrap that is cancelled or fails leaves those of the last complete one.
    const VarianceBootstrapper* bootstrapper() const { return bootstrapper_.get(); }

    // QThread::wait(); when it returns true, everything the run did is ordered before what
    // follows, as zor::ThreadEnd says.
    bool wait(unsigned long time = ULONG_MAX);

    // Test seam: called on the run's thread before each stage with the stage's flag, and with
    // no flag once the last stage has returned, before the run decides whether it was cancelled,
    // so that a test can hold a run with a gate of its own. Set it only between runs.
    void setStageHook(std::function<void(UpdateFlags stage)> hook) { stageHook_ = std::move(hook); }

signals:
    // End of the statistics stage.
    void datasetDependenciesUpdated();
    // End of the estimation-dependency stage (release map, correction, corrected estimates).
    void estimationDependenciesUpdated();
    // Relays the tag-life correction's signal of that name: iteration, bootstrap kind, message.
    void bootstrapEstimationError(int iteration, const QString& kind, const QString& message);
    // A numerical error while building the correction or the likelihood, with its message.
    void bootstrapFailureError(const QString& message);
    // The correction just built lacks data for some cells; the estimates are still built.
    void estimatesUnavailable();

protected:
    // Performs the stages whose flags are set, then clears every flag unless canceled (a
    // cancelled run keeps those of the stages it did not finish).
    void run() override;

    // The stages, in run order (worker thread).
    virtual void updateDatasetDependencies();
    virtual void updateEstimationDependencies();
    virtual void estimate();
    virtual void bootstrapVariance();

    // Builds the statistics holder and the CJS estimates of the design of the run's study type;
    // any other value builds nothing.
    virtual void createStatistics();

private:
    // Runs one stage; a failure that escapes it is reported through the runner and marked in
    // the status, and the run goes on with the next stage.
    void runStage(UpdateFlag flag, void (DataMgr::*stage)());
    // Whether the run's cancel request stands; a stage that stops or discards its work on it
    // asks here, and the run then counts as cancelled.
    bool stopsForCancel();
    // The run's end: whether it was cancelled, decided once.
    void decideCancel();
    // The fit and what rests on it: the modeled estimates, the jobs' inputs, the full variance.
    void clearFit();
    // The fit, the correction and the corrected estimates.
    void clearEstimationResults();
    // Reports a failure through the runner's error.
    void reportRunError(const QString& text);
    // The parts of the estimation-dependency stage. The design the correction and the corrected
    // estimates are built with (DesignFactory::built of the run's study type), or null.
    const DesignFactory* builtDesign() const;
    // The input the correction lacks (no dataset counts as no statistics), or None.
    CorrectionGap missingCorrectionInput() const;
    // What building the correction did.
    struct CorrectionBuild {
        bool started = false;        // its run began: a cancel is too late for the stage
        bool storedReplaced = false; // it committed new stored tables in place of the old
    };
    // replaceStored: StoredCorrections, the correction empties the stored tables first.
    void buildEstimationDependencies(bool replaceStored, CorrectionBuild& build);
    // Whether a correction is in use afterwards.
    bool runCorrection(const DesignFactory& design, bool replaceStored, CorrectionBuild& build);
    // Empties the stored tables; a failure is the runner's error.
    void emptyStoredTables();
    // Sets storedTablesStale_ and the mark that outlives the session; whether the mark was kept.
    bool markStoredTablesStale(bool stale);
    // The correction's progress (its thread): kept for correctionPercent, and told the runner.
    void reportCorrectionProgress(int done, int total);
    void failEstimationDependencies(const QString& message);
    // The stage's results go: corrected estimates, correction and release map.
    void discardEstimationDependencies();
    void endEstimationDependencies(const CorrectionBuild& build);
    // The fit stage's helpers: a new likelihood of the design (the old one and the modeled
    // estimates that refer to it are deleted first), or null; the user's grids applied to it;
    // the parameters, the covariance and the jobs' inputs prepared for a fit.
    SorelLikelihood* createLikelihood();
    void failLikelihood(const QString& message);
    void applyGrids();
    void prepareEstimation();
    bool isRunCanceled() const;

    zor::ThreadRunner* runner_;
    zor::ThreadEnd end_;
    // The UpdateFlags bits, an int so that a stage clears its own atomically.
    std::atomic<int> dirtyFlags_{0};
    UpdateFlags heldBack_; // flags whose stages the current run leaves out
    int status_ = 0;
    // The cancel request of the current run, polled by its stages.
    std::atomic<bool> canceled_{false};
    // A stage of the current run stopped or discarded its work on the request (run's thread).
    bool stopped_ = false;
    // The run's decision; between its decision and the next start, cancel() does nothing.
    std::atomic<bool> runCanceled_{false};
    bool decided_ = true;
    std::mutex cancelMutex_; // guards the request against the decision
    std::function<void(UpdateFlags)> stageHook_;
    int datasetId_ = -1;
    RunInputs inputs_; // of the current (or last) run, read by start()
    std::unique_ptr<SorelEnvironmentDb> environment_;
    DesignStatistics statistics_;

    // The estimation results. Declared so that whatever refers to another object is destroyed
    // before it: the modeled estimates before the likelihood, parameters and covariance; the
    // likelihood and the corrected estimates before the correction; the correction before the
    // release map and the curves.
    std::map<int, std::unique_ptr<SurvivalFunction>> survivalFunctions_;
    std::unique_ptr<ReleaseMap> releaseMap_;
    std::unique_ptr<TagLifeCorrectionI> correction_;
    TagLifeCorrection* tagLifeCorrection_ = nullptr; // correction_ when it is one, not owned
    bool correctionComplete_ = false;
    // The stored tables could be neither emptied nor replaced when StoredCorrections asked for
    // it (in this session; StaleCorrectionTables keeps it for the next).
    bool storedTablesStale_ = false;
    CorrectionGap correctionGap_ = CorrectionGap::None;
    std::atomic<int> correctionPercent_{-1};
    std::unique_ptr<CorrectedClosedFormEstimates> correctedEstimates_;
    std::vector<double> parameters_;
    std::unique_ptr<zor::Matrix<double>> covariance_;
    std::unique_ptr<SorelLikelihood> likelihood_;
    bool fitCompleted_ = false; // the last fit of likelihood_ ended without cancel or failure
    std::unique_ptr<ModeledEstimates> modeledEstimates_;
    std::unique_ptr<SorelEstimator> estimator_;
    std::unique_ptr<VarianceBootstrapper> bootstrapper_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DataMgr::UpdateFlags)

} // namespace sorel
