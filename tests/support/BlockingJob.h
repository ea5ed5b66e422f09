#pragma once

// A job that holds its runner busy until the test opens its gate, so that a test can act
// while a run is going on.

#include "framework/jobs/ThreadRunnable.h"
#include "tests/support/Latch.h"

namespace sorel_test {

class BlockingJob : public zor::ThreadRunnable {
public:
    Latch gate;
    void run() override { gate.wait(); }
};

} // namespace sorel_test
