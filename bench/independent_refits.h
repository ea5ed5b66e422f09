#pragma once
// How far this machine lets the bootstraps' kind of work scale at the moment: the same refits
// of a curve, first on one thread, then on every thread at once, each thread with a curve of its
// own and nothing shared. On a machine whose cores keep their speed when all of them work this
// comes out at the thread count; on a shared host, or where busy cores slow down, it is lower,
// and a bootstrap's ratio cannot be expected above it.
#include "bench/bench_util.h"

#include "estimation/taglife/SurvivalFunction.h"
#include "numerics/linalg/NRError.h"

#include <QVector>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace bench {

// A curve of the given kind with nothing fitted, for independentRefitRatio.
template <typename Curve> std::unique_ptr<sorel::SurvivalFunction> freshCurve()
{
    return std::make_unique<Curve>(0);
}

// The refits `threads` threads complete together in two seconds as a multiple of the
// refits one thread completes alone in as long; each thread refits a curve from makeCurve()
// (fitted and stored first, untimed) to the times, again and again. Counting the refits done
// in a fixed time, rather than timing a fixed number, leaves out the wait for the last thread.
template <typename MakeCurve>
double independentRefitRatio(int threads, MakeCurve makeCurve, const QVector<double>& times)
{
    const auto refitsIn = [&](int count) {
        std::vector<std::unique_ptr<sorel::SurvivalFunction>> curves;
        for (int i = 0; i < count; ++i) {
            curves.push_back(makeCurve());
            curves.back()->fitAndStore(times);
        }
        std::atomic<bool> stop{false};
        std::atomic<long> done{0};
        std::vector<std::thread> workers;
        for (auto& curve : curves)
            workers.emplace_back([&, curve = curve.get()] {
                while (!stop.load(std::memory_order_relaxed)) {
                    try {
                        curve->fit(times);
                    } catch (const NR3::NRError&) {
                        // A failed refit costs its time like any other.
                    }
                    if (!stop.load(std::memory_order_relaxed))
                        ++done;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        stop = true;
        for (auto& worker : workers)
            worker.join();
        return static_cast<double>(done.load());
    };
    const double alone = refitsIn(1);
    return refitsIn(threads) / alone;
}

} // namespace bench
