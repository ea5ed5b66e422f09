#pragma once

#include <vector>

namespace zor {

class Func;

// The objective along a line: t -> value(point + t * direction). Holds references to the point
// and the direction, which the caller keeps alive and may change between calls.
class LineFunction {
public:
    LineFunction(const std::vector<double>& point, const std::vector<double>& direction,
                 Func& func);

    double value(double t);

private:
    const std::vector<double>& point_;
    const std::vector<double>& direction_;
    const int n_;
    Func& func_;
    std::vector<double> xt_;
};

} // namespace zor
