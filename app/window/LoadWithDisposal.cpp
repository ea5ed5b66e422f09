/*
 * Ties the freeing of old loaders to the start of the next load.
 */
#include "app/window/LoadWithDisposal.h"

#include "framework/jobs/ThreadRunner.h"

#include <utility>

namespace sorel {

LoadWithDisposal::LoadWithDisposal(zor::ThreadRunnable* load,
                                   std::vector<std::unique_ptr<QObject>> spent,
                                   zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner), load_(load), spent_(std::move(spent))
{
    // Qt lets an object be moved only from the thread it lives in, so this job must be constructed
    // on the spent loaders' thread.
    for (const auto& object : spent_)
        object->moveToThread(runner);
}

void LoadWithDisposal::run()
{
    // Freed first, so the old data is gone before the new load takes memory.
    spent_.clear();
    load_->run();
}

} // namespace sorel
