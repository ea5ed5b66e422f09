#pragma once

#include <vector>

namespace zor {

// An objective function to be minimised. An objective reads its parameters by position from the
// leading elements of the vector it is given and must not rely on the vector's length: some
// minimisers evaluate it on a longer working vector.
class Func {
public:
    virtual ~Func() = default;

    virtual double value(const std::vector<double>& parameters) = 0;

    // Writes one partial derivative per element of gradient, which the caller has sized to the
    // parameter count. Forward differences with the relative step 1e-8 (1e-8 absolute at 0),
    // divided by the step actually represented.
    virtual void gradient(const std::vector<double>& parameters, std::vector<double>& gradient);
};

} // namespace zor
