#pragma once

#include "framework/jobs/ThreadRunnable.h"

#include <memory>
#include <vector>

namespace sorel {

// A data-file load run on the load runner after the loaders of the loads before it have been
// deleted on that thread: a large study's loader keeps its file's tags and travel times until
// it goes, and freeing them takes longer than the window may stop for.
class LoadWithDisposal : public zor::ThreadRunnable {
    Q_OBJECT

public:
    // load: not owned. spent: idle loaders, handed to the runner's thread here (they must have
    // no parent), deleted when the run starts or, for a run that never starts, with this job.
    LoadWithDisposal(zor::ThreadRunnable* load, std::vector<std::unique_ptr<QObject>> spent,
                     zor::ThreadRunner* runner);

    void run() override;

private:
    zor::ThreadRunnable* load_;
    std::vector<std::unique_ptr<QObject>> spent_;
};

} // namespace sorel
