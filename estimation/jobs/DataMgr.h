#pragma once

#include <QThread>

#include <atomic>
#include <memory>

namespace zor {
class ThreadRunner;
}

namespace sorel {

class CjsClosedFormEstimates;
class PairedReleaseStatistics;
class SingleReleaseStatistics;
class SorelEnvironmentDb;
class TripleReleaseStatistics;

// The estimation worker: a thread that owns every result computed for the current dataset and
// rebuilds the groups marked out of date by update flags, in stages, in a fixed order.
//
// The GUI thread calls every operation but the stages, and only while the thread is not running,
// except cancel(). A result read from here stays valid until the next clear, run or replacement.
class DataMgr : public QThread {
    Q_OBJECT

public:
    // Result groups, OR-ed into the dirty flags.
    enum UpdateFlag : int {
        DatasetDependencies = 1,    // statistics and CJS estimates
        EstimationDependencies = 2, // release map, correction, corrected estimates
        StoredCorrections = 4,      // empty the stored correction tables before the correction
        ModeledEstimation = 8,      // likelihood, fit, covariance, modeled estimates
        VarianceBootstrap = 0x10    // full-variance bootstrap
    };
    // Bits of status().
    enum StatusBit : int { NumericalError = 0x2000000 };

    // runner: the window's job runner (not owned, must outlive this object), whose cancel flag
    // the numerical jobs poll and through whose signals they report.
    explicit DataMgr(zor::ThreadRunner* runner, QObject* parent = nullptr);
    // Cancels and waits for a run still going, since a running thread must not be deleted.
    ~DataMgr() override;

    void update(int flags);
    // Adds the flags and starts a run; ignored while a run is active. The cancel requests of
    // this object and of the runner are cleared here, before the thread starts, so that a
    // cancel made at any time after this call reaches the run.
    void start(int flags);
    // Deletes result groups by mask: 1 the statistics and CJS estimates; 1 or 2 the results of
    // the estimation stages; 4 empties the stored tag-life correction tables.
    void clear(int flags);
    // Asks the running stages and the runner's jobs to stop.
    void cancel();
    // A new dataset gets a new environment; nothing else is cleared.
    void setDataset(int id);

    int datasetId() const { return datasetId_; }
    int dirtyFlags() const { return dirtyFlags_.load(); }
    int status() const { return status_; }
    bool isCanceled() const { return canceled_.load(); }
    const SorelEnvironmentDb* environment() const { return environment_.get(); }
    // At most one of the three statistics holders exists, the design's.
    const SingleReleaseStatistics* singleStatistics() const { return singleStatistics_.get(); }
    const PairedReleaseStatistics* pairedStatistics() const { return pairedStatistics_.get(); }
    const TripleReleaseStatistics* tripleStatistics() const { return tripleStatistics_.get(); }
    const CjsClosedFormEstimates* cjsEstimates() const { return cjsEstimates_.get(); }

signals:
    // End of the statistics stage.
    void datasetDependenciesUpdated();

protected:
    // Performs the stages whose flags are set, then clears every flag unless canceled.
    void run() override;

    // The stages, in run order (worker thread).
    virtual void updateDatasetDependencies();
    virtual void updateEstimationDependencies();
    virtual void estimate();
    virtual void bootstrapVariance();

    // Builds the statistics holder and the CJS estimates of the design in study_type; any other
    // value builds nothing.
    virtual void createStatistics();

private:
    // Runs one stage; a failure that escapes it is reported through the runner and marked in
    // the status, and the run goes on with the next stage.
    void runStage(void (DataMgr::*stage)());
    void clearEstimationResults();

    zor::ThreadRunner* runner_;
    std::atomic<int> dirtyFlags_{0};
    int status_ = 0;
    std::atomic<bool> canceled_{false};
    int datasetId_ = -1;
    std::unique_ptr<CjsClosedFormEstimates> cjsEstimates_;
    std::unique_ptr<SorelEnvironmentDb> environment_;
    std::unique_ptr<SingleReleaseStatistics> singleStatistics_;
    std::unique_ptr<PairedReleaseStatistics> pairedStatistics_;
    std::unique_ptr<TripleReleaseStatistics> tripleStatistics_;
};

} // namespace sorel
