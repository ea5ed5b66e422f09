#pragma once

#include "app/window/LoadKinds.h"
#include "app/window/RunWorkers.h"

#include <map>
#include <memory>

namespace sorel {

class DataMgr;
class LoadWithDisposal;
class StudyResetJob;

// The load runner of the window (zor::ThreadRunner) as the run control drives it. It keeps the
// loaders of the last load of each kind, whose results are read after their run, until the next
// load of the same kind.
class RunnerLoadWorker : public LoadWorker {
public:
    // runner: not owned, must outlive this object and have stopped before it goes. dataMgr: the
    // data manager a reset clears, not owned, must outlive this object.
    RunnerLoadWorker(zor::ThreadRunner* runner, DataMgr* dataMgr);
    ~RunnerLoadWorker() override;

    void connectFinished(QObject* receiver, std::function<void()> slot) override;
    bool isRunning() const override;
    void joinEnded() override;
    void cancel() override;
    void clearErrorMessage() override;
    QString errorText() const override;
    void startLoad(const LoadKind& kind, const LoadFile& file) override;
    LoadOutcome lastLoadOutcome() const override;
    DataLoader* dataLoader() const override;
    QString resetHere(bool all, const QVariant& design) override;
    void startReset(bool all, const QVariant& design) override;
    QString joinReset() override;

private:
    zor::ThreadRunner* runner_;
    DataMgr* dataMgr_;
    // The loader and job of the last load of each kind, by run type.
    std::map<RunType, LoadObjects> loads_;
    // The loader of the last load started, of whatever kind.
    SorelProcessor* lastLoader_ = nullptr;
    // The last load's run: its job after the disposal of the loaders before it.
    std::unique_ptr<LoadWithDisposal> loadRun_;
    std::unique_ptr<StudyResetJob> reset_;
};

} // namespace sorel
