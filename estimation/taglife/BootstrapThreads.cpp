#include "estimation/taglife/BootstrapThreads.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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

void forEachInParallel(int count, int threads, const std::function<void(int, int)>& work)
{
    const int workers = std::max(1, std::min(threads, count));
    std::atomic<int> next{0};
    const auto drain = [&](int worker) {
        for (int index = next++; index < count; index = next++)
            work(worker, index);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(workers - 1));
    for (int worker = 1; worker < workers; ++worker)
        helpers.emplace_back(drain, worker);
    drain(0);
    for (std::thread& helper : helpers)
        helper.join();
}

} // namespace sorel
