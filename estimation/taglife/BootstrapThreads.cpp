/*
 * Keeps one process-wide atomic number in which 0 means no override, so it may be set while other
 * threads read it.
 */
#include "estimation/taglife/BootstrapThreads.h"

#include <QThread>

#include <algorithm>
#include <atomic>

namespace sorel {

namespace {
std::atomic<int> fixedThreadCount{0};
} // namespace

int bootstrapThreadCount()
{
    const int fixed = fixedThreadCount.load();
    return fixed > 0 ? fixed : std::max(QThread::idealThreadCount(), 1);
}

void setBootstrapThreadCount(int threads)
{
    fixedThreadCount.store(std::max(threads, 0));
}

} // namespace sorel
