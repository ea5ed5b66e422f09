#pragma once

#include <atomic>

namespace zor {

class LineFunction;

// A bracketing triplet of a one-dimensional minimum and Brent's method inside it.
class Bracket {
public:
    double ax = 0.0, bx = 0.0, cx = 0.0;
    double fa = 0.0, fb = 0.0, fc = 0.0;
    double xmin = 0.0, fmin = 0.0;
    double tol = 3.0e-8;
    bool canceled = false; // the last brent call stopped because the cancel flag was set

    // Searches downhill from a and b until ax, bx, cx bracket a minimum (fb no greater than fa
    // and fc).
    void bracketMinimum(double a, double b, LineFunction& func);
    // Parabolic interpolation and golden sections inside the bracket; returns the abscissa of
    // the minimum (also in xmin, its value in fmin). Polls cancel at every iteration; throws
    // NR3::NRError {"Too many iterations in brent", 1} after 100 iterations.
    double brent(LineFunction& func, const std::atomic<bool>* cancel);
};

} // namespace zor
