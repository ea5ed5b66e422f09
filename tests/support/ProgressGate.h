#pragma once

// Holds the job running on a runner at its first progress report of at least the given percent
// until the test opens the gate, so that a test can act while one of the program's own jobs is
// under way. The job waits inside its own run, on its worker thread, between two of its steps,
// holding nothing the GUI thread takes: the connection's and the settings' locks stay free.

#include "framework/jobs/ThreadRunner.h"
#include "tests/support/Latch.h"

#include <QObject>
#include <QTest>

#include <atomic>
#include <memory>

namespace sorel_test {

class ProgressGate {
public:
    explicit ProgressGate(zor::ThreadRunner* runner, int percent = 0)
    {
        // The state outlives the gate as long as a call of the connection still needs it.
        std::shared_ptr<State> state = state_;
        connection_ = QObject::connect(
            runner, &zor::ThreadRunner::percentComplete, runner,
            [state, percent](int done) {
                if (done < percent || state->held.exchange(true))
                    return;
                state->gate.wait();
            },
            Qt::DirectConnection);
    }
    ~ProgressGate()
    {
        open();
        QObject::disconnect(connection_);
    }
    ProgressGate(const ProgressGate&) = delete;
    ProgressGate& operator=(const ProgressGate&) = delete;

    // Waits, handling events, until a job is held (failsafe timeout).
    bool waitUntilHeld(int timeout = 60000)
    {
        return QTest::qWaitFor([this] { return state_->held.load(); }, timeout);
    }
    // Lets the held job go on; later reports pass.
    void open() { state_->gate.open(); }

private:
    struct State {
        Latch gate;
        std::atomic<bool> held{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    QMetaObject::Connection connection_;
};

} // namespace sorel_test
