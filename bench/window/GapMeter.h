#pragma once
// The longest gap between the ticks of a 10 ms timer on the GUI thread: how long the event
// loop was kept from serving the user. Each tick also writes the heartbeat the stack sampler
// watches, so that a gap's samples are filed under the gap's start.
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>

namespace bench {

class GapMeter : public QObject {
public:
    struct Gap {
        std::int64_t lengthNs = 0;
        std::int64_t startNs = 0; // the tick (or start) the gap followed
    };

    GapMeter();
    void start();
    // The longest gap since start, the time from the last tick to now included.
    Gap stop();
    const std::atomic<std::int64_t>& heartbeat() const { return heartbeat_; }

private:
    void tick();

    QTimer timer_;
    std::int64_t last_ = 0;
    Gap longest_;
    std::atomic<std::int64_t> heartbeat_{0};
};

} // namespace bench
