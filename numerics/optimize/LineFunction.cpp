/*
 * Turns a function of many parameters into one of a single step length, reusing one buffer for the
 * points.
 */
#include "numerics/optimize/LineFunction.h"

#include "numerics/optimize/Func.h"

namespace zor {

LineFunction::LineFunction(const std::vector<double>& point, const std::vector<double>& direction,
                           Func& func)
    : point_(point), direction_(direction), n_(static_cast<int>(point.size())), func_(func),
      xt_(point.size())
{
}

double LineFunction::value(double t)
{
    // The length was fixed at construction, so the referenced vectors must not shrink.
    for (int j = 0; j < n_; ++j)
        xt_[j] = point_[j] + t * direction_[j];
    return func_.value(xt_);
}

} // namespace zor
