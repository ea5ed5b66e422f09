#pragma once

#include "numerics/linalg/DenseMatrix.h"

#include <atomic>
#include <vector>

namespace zor {

class Func;

// The working record of one run of Powell's direction-set method: line minimisations along
// each direction of the set in turn, the direction of largest decrease replaced by the overall
// displacement when that promises progress.
class Powell {
public:
    Powell(Func& func, double ftol, int cap) : func_(func), cap_(cap), ftol_(ftol) {}

    // From the identity direction set.
    std::vector<double> minimizeFromIdentity(const std::vector<double>& start,
                                             const std::atomic<bool>* cancel);
    // Returns the point reached; its value is in fret. Throws NR3::NRError {"Maximum number of
    // iterations exceeded", 0} when the iteration index reaches the cap without convergence.
    // A cancelled run returns the current point at once.
    std::vector<double> minimize(const std::vector<double>& start, NR3::DenseMatrix& directions,
                                 const std::atomic<bool>* cancel);
    // Minimises along xi from p, moves p to the minimum and leaves xi scaled by the step taken;
    // returns the value there. The first trial step is 0.9, halved while the objective
    // overflows at an end of the bracket. A cancelled line minimisation leaves p unchanged.
    double lineMinimize(const std::atomic<bool>* cancel);

    int iteration() const { return iteration_; }
    double fret() const { return fret_; }

private:
    Func& func_;
    std::vector<double> p_;
    std::vector<double> xi_;
    int n_ = 0;
    int iteration_ = 0;
    const int cap_;
    double fret_ = 0.0;
    const double ftol_;
    bool canceled_ = false;
};

} // namespace zor
