/*
 * Measures how long the GUI event loop stalls: start, each tick and stop compare the time since
 * last_ with longest_.
 */
#include "bench/window/GapMeter.h"

#include "bench/window/GuiStackSampler.h"

namespace bench {

GapMeter::GapMeter()
{
    timer_.setInterval(10);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &GapMeter::tick);
}

void GapMeter::start()
{
    longest_ = Gap();
    last_ = steadyNanoseconds();
    heartbeat_.store(last_, std::memory_order_release);
    timer_.start();
}

void GapMeter::tick()
{
    const std::int64_t now = steadyNanoseconds();
    if (now - last_ > longest_.lengthNs)
        longest_ = {now - last_, last_};
    last_ = now;
    // Must equal last_ exactly: samples are filed under this value and looked up by a gap's
    // startNs.
    heartbeat_.store(now, std::memory_order_release);
}

GapMeter::Gap GapMeter::stop()
{
    timer_.stop();
    tick();
    return longest_;
}

} // namespace bench
