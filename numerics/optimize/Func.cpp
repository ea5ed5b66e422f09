/*
 * Supplies the default gradient, at the cost of one evaluation plus one per parameter.
 */
#include "numerics/optimize/Func.h"

#include <cmath>

namespace zor {

void Func::gradient(const std::vector<double>& parameters, std::vector<double>& gradient)
{
    const double eps = 1e-8;
    const double f0 = value(parameters);
    std::vector<double> x = parameters;
    for (std::size_t i = 0; i < gradient.size(); ++i) {
        double h = eps * std::fabs(parameters[i]);
        if (h == 0.0)
            h = eps;
        // Adding to 200 a step of 2e-6 rounds, so the step is read back from the sum.
        x[i] = parameters[i] + h;
        h = x[i] - parameters[i];
        const double fi = value(x);
        x[i] = parameters[i];
        gradient[i] = (fi - f0) / h;
    }
}

} // namespace zor
