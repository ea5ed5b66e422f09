#pragma once

namespace sorel {

// The number of threads the bootstraps fit their replicates on: every core
// (QThread::idealThreadCount) unless set. Results do not depend on it.
int bootstrapThreadCount();
// For tests and benchmarks: threads >= 1 fixes the count, 0 goes back to every core.
void setBootstrapThreadCount(int threads);

} // namespace sorel
