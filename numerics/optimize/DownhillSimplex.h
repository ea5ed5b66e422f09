#pragma once

#include "numerics/linalg/DenseMatrix.h"

#include <atomic>
#include <vector>

namespace zor {

class Func;

// The working record of one Nelder-Mead run: reflection, expansion, contraction and shrink of a
// simplex of n + 1 vertices until the relative spread of their values falls below the
// tolerance.
class DownhillSimplex {
public:
    explicit DownhillSimplex(double tolerance) : ftol(tolerance) {}

    // Vertex 0 is the start point, vertex i the start point with steps[i - 1] added to
    // coordinate i - 1. Throws NR3::NRError when no step moves its coordinate: the vertices
    // would coincide and the start point would pass for a converged result.
    std::vector<double> minimize(const std::vector<double>& start, const std::vector<double>& steps,
                                 Func& func, int cap, int* counter,
                                 const std::atomic<bool>* cancel);
    // *counter receives the evaluations after those of the initial simplex (with a shrink
    // counted as n). Throws NR3::NRError {"Maximum number of iterations exceeded", 0} when a
    // cycle that has not converged starts at or above the cap. A cancelled run returns the
    // lowest vertex at that moment.
    std::vector<double> run(const NR3::DenseMatrix& vertices, Func& func, int cap, int* counter,
                            const std::atomic<bool>* cancel);

    double fmin = 0.0; // value of the returned vertex after convergence

private:
    double tryPoint(Func& func, double factor);
    std::vector<double> lowestVertex() const;
    std::vector<double> row(int i) const;

    const double ftol;
    int mpts = 0;
    int ndim = 0;
    std::vector<double> y;
    NR3::DenseMatrix p;
    std::vector<double> psum_;
    std::vector<double> ptry_;
    int ihi_ = 0;
};

} // namespace zor
