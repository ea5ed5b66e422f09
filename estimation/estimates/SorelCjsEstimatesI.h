#pragma once

namespace zor {
struct CjsCalculator;
}

namespace sorel {

// The closed-form CJS records behind a set of closed-form estimates: one per release and one per
// bin of each release, read at group 0. -1.0 outside the table.
class SorelCjsEstimatesI {
public:
    virtual ~SorelCjsEstimatesI() = default;

    virtual double survival(int release, int reach) const = 0;
    virtual double survivalVariance(int release, int reach) const = 0;
    virtual double survivalCovariance(int release, int reach1, int reach2) const = 0;
    // 0 outside the table.
    virtual int binCount(int release) const = 0;
    // Null outside the table.
    virtual const zor::CjsCalculator* bin(int release, int bin) const = 0;
    virtual const zor::CjsCalculator* release(int release) const = 0;

    double binSurvival(int release, int bin, int reach) const;
    double binSurvivalVariance(int release, int bin, int reach) const;
};

} // namespace sorel
