/*
 * Puts the window's data manager behind the DataMgrWorker interface, so that its user can start,
 * cancel and query runs without handling the thread itself. Results and run state stay in the data
 * manager; the only state added here is the list of run-end connections.
 */
#pragma once

#include "app/window/RunWorkers.h"

#include <QList>
#include <QMetaObject>

namespace sorel {

// The window's data manager (its own thread) as the run control drives it.
class ThreadDataMgrWorker : public DataMgrWorker {
public:
    // dataMgr: not owned, must outlive this object.
    explicit ThreadDataMgrWorker(DataMgr* dataMgr) : dataMgr_(dataMgr) {}

    void connectFinished(QObject* receiver, std::function<void()> slot) override;
    void connectRunEnd(QObject* receiver, std::function<void()> slot) override;
    void disconnectRunEnds() override;
    bool isRunning() const override;
    void join() override;
    void cancel() override;
    bool isCanceled() const override;
    int correctionPercent() const override;
    DataMgr::UpdateFlags dirtyFlags() const override;
    QStringList prepareStart(bool handOverCurves, int dataset) override;
    void start(DataMgr::UpdateFlags flags, DataMgr::UpdateFlags heldBack) override;
    void update(DataMgr::UpdateFlags flags) override;
    bool clear(DataMgr::UpdateFlags flags, QString* error) override;
    DataMgr::CorrectionGap correctionGap() const override;
    void updateModeledEstimates() override;
    bool hasModeledEstimates() const override;
    bool bootstrapCompleted() const override;

private:
    DataMgr* dataMgr_;
    // Filled by connectRunEnd and emptied by disconnectRunEnds; connections from connectFinished
    // are not recorded here and stay in place.
    QList<QMetaObject::Connection> runEnds_;
};

} // namespace sorel
