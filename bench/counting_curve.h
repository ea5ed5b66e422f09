#pragma once
// A tag-life curve that counts its refits, and its clones with it, for the bootstrap
// benchmarks: how many refits a run made for the ones it kept.
#include "estimation/taglife/SurvivalFunction.h"

#include <atomic>
#include <memory>

namespace bench {

struct RefitCounts {
    std::atomic<long> made{0};
    std::atomic<long> failed{0};

    void reset()
    {
        made = 0;
        failed = 0;
    }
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
        bool ok = false;
        try {
            ok = Curve::fit(times);
        } catch (...) {
            ++counts_->failed;
            throw;
        }
        counts_->failed += ok ? 0 : 1;
        return ok;
    }

private:
    RefitCounts* counts_;
};

} // namespace bench
