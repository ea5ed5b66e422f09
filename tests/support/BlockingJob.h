#pragma once

// A job that holds its runner busy until the test releases its gate, so that a test can act
// while a run is going on.

#include "framework/jobs/ThreadRunnable.h"

#include <QSemaphore>

namespace sorel_test {

class BlockingJob : public zor::ThreadRunnable {
public:
    QSemaphore gate;
    void run() override { gate.acquire(); }
};

} // namespace sorel_test
