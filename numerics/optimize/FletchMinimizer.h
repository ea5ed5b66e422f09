#pragma once

#include <atomic>
#include <vector>

namespace zor {

class Func;

// Fletcher's quasi-Newton method without derivatives: difference gradients (forward, then
// central in a second phase), a positive-definite Hessian approximation kept as packed L.D.L'
// factors and updated by the BFGS or DFP formula, whichever Fletcher's test picks, and a line
// search that doubles a successful step and halves or interpolates a failed one.
class FletchMinimizer {
public:
    enum Result { Converged = 0, CapReached = 1, Canceled = 2 };

    double f = 0.0; // value at the current point
    const std::atomic<bool>* cancel = nullptr;
    double stepSize = 1e-6;
    double precision = 1e-6;
    int maxIterations = 200;

    // x holds the start point and always the best point accepted so far; *iterations receives
    // the iteration count over both phases. Throws NR3::NRError when a difference step is too
    // small to change its parameter.
    Result minimize(Func& func, std::vector<double>& x, const std::atomic<bool>* cancel,
                    int* iterations);

private:
    Result fletch(Func& func, std::vector<double>& x, int* iterations);

    void forwardGradient(Func& func);
    void centralGradient(Func& func);
    void solveDirection();
    void rankOneUpdate(double sigma);
    void setTrialPoint(const std::vector<double>& x, double alpha);
    bool trialEqualsPoint(const std::vector<double>& x) const;
    int factorIndex(int j) const { return j * n_ - j * (j - 1) / 2; }

    int n_ = 0;
    int evaluations_ = 0;
    double floor_ = 1.0;
    std::vector<double> scale_;   // typical magnitude of each parameter
    std::vector<double> g_;       // gradient
    std::vector<double> factors_; // B = L D L', packed column by column, D_j first
    // Four quarters: the evaluation point, the direction (then the update vector), the solved
    // update vector, the previous gradient. The objective is evaluated on the whole vector.
    std::vector<double> w_;
};

} // namespace zor
