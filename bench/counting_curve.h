#pragma once
// A tag-life curve that counts its refits, and its clones with it, for the bootstrap
// benchmarks: how many refits a run made for the ones it kept, and the time they took summed
// over the threads.
#include "estimation/taglife/SurvivalFunction.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace bench {

struct RefitCounts {
    std::atomic<long> made{0};
    std::atomic<long> failed{0};
    std::atomic<long long> nanoseconds{0};

    void reset()
    {
        made = 0;
        failed = 0;
        nanoseconds = 0;
    }
    double seconds() const { return static_cast<double>(nanoseconds.load()) * 1e-9; }
};

template <typename Curve> class CountingCurve : public Curve {
public:
    CountingCurve(int truncationCount, RefitCounts& counts)
        : Curve(truncationCount), counts_(&counts)
    {
    }
    std::unique_ptr<sorel::SurvivalFunction> clone() const override
    {
        return std::make_unique<CountingCurve>(*this);
    }
    bool fit(const QVector<double>& times) override
    {
        ++counts_->made;
        const auto start = std::chrono::steady_clock::now();
        const auto addTime = [&] {
            counts_->nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count();
        };
        bool ok = false;
        try {
            ok = Curve::fit(times);
        } catch (...) {
            addTime();
            ++counts_->failed;
            throw;
        }
        addTime();
        counts_->failed += ok ? 0 : 1;
        return ok;
    }

private:
    RefitCounts* counts_;
};

} // namespace bench
