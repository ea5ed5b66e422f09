#pragma once

#include <functional>

namespace sorel {

// The number of threads the bootstraps fit their replicates on: every core
// (QThread::idealThreadCount) unless set. Results do not depend on it.
int bootstrapThreadCount();
// For tests and benchmarks: threads >= 1 fixes the count, 0 goes back to every core.
void setBootstrapThreadCount(int threads);

// Calls work(worker, index) once for every index in [0, count), spread over up to `threads`
// threads with worker numbers 0 to threads - 1; the calling thread is worker 0. Returns when
// every call has returned. One worker number is never in two calls at once, so a worker may
// use state of its own. work must not throw.
void forEachInParallel(int count, int threads, const std::function<void(int, int)>& work);

} // namespace sorel
