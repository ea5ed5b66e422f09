/*
 * Each sweep minimises along every column of the direction matrix, then considers the sweep's
 * total displacement as a new direction. lineMinimize works on the shared p_ and xi_, so xi_ is
 * loaded before each call and holds the step taken afterwards. Cancellation inside it is passed
 * back through canceled_, which minimize checks before using the result.
 */
#include "numerics/optimize/Powell.h"

#include "numerics/linalg/NRError.h"
#include "numerics/optimize/Bracket.h"
#include "numerics/optimize/CancelFlag.h"
#include "numerics/optimize/Func.h"
#include "numerics/optimize/LineFunction.h"
#include "numerics/optimize/OptimizeErrorText.h"

#include <cmath>
#include <limits>

namespace zor {

std::vector<double> Powell::minimizeFromIdentity(const std::vector<double>& start,
                                                 const std::atomic<bool>* cancel)
{
    const int n = static_cast<int>(start.size());
    NR3::DenseMatrix directions(n, n, 0.0);
    for (int i = 0; i < n; ++i)
        directions[i][i] = 1.0;
    return minimize(start, directions, cancel);
}

std::vector<double> Powell::minimize(const std::vector<double>& start, NR3::DenseMatrix& directions,
                                     const std::atomic<bool>* cancel)
{
    const double tiny = 1.0e-25;
    n_ = static_cast<int>(start.size());
    p_ = start;
    xi_.assign(n_, 0.0);
    std::vector<double> pt = p_;
    std::vector<double> ptt(n_);
    fret_ = func_.value(p_);
    iteration_ = 0;
    canceled_ = false;
    if (isCanceled(cancel))
        return p_;

    for (;;) {
        const double fp = fret_;
        int ibig = 0;
        double del = 0.0;
        for (int i = 0; i < n_; ++i) {
            // Copied afresh for each line, because lineMinimize rescales xi_ and the set itself
            // must stay unchanged.
            for (int j = 0; j < n_; ++j)
                xi_[j] = directions[j][i];
            const double fptt = fret_;
            fret_ = lineMinimize(cancel);
            if (canceled_)
                return p_;
            // Remembers the direction with the largest single decrease, counted from 1 so that 0
            // can mean none.
            if (fptt - fret_ > del) {
                del = fptt - fret_;
                ibig = i + 1;
            }
        }
        // Relative test on the whole sweep: from 10 to 9.95 with ftol_ 0.01, 0.1 is within 0.1995
        // and the run ends. tiny lets it end when both values are 0.
        if (2.0 * (fp - fret_) <= ftol_ * (std::fabs(fp) + std::fabs(fret_)) + tiny)
            return p_;
        // At or beyond, so that a negative cap ends the run as well.
        if (iteration_ >= cap_)
            throw NR3::NRError(NR3::ErrorText::maximumIterationsExceeded, 0);
        for (int j = 0; j < n_; ++j) {
            // Looks as far beyond the new point as the sweep has moved; pt then becomes the start
            // of the next sweep.
            ptt[j] = 2.0 * p_[j] - pt[j];
            xi_[j] = p_[j] - pt[j];
            pt[j] = p_[j];
        }
        const double fptt = func_.value(ptt);
        if (fptt < fp) {
            // With fp 10, fret_ 6 and del 1, a value of 3 at the extrapolated point gives 18 - 49
            // = -31 and the direction is replaced; a value of 9 gives 126 - 1 = 125 and the set is
            // kept.
            const double t =
                2.0 * (fp - 2.0 * fret_ + fptt) * (fp - fret_ - del) * (fp - fret_ - del) -
                del * (fp - fptt) * (fp - fptt);
            // ibig is 0 only when no direction decreased the value, which a deterministic
            // objective cannot combine with t < 0; an objective that is not would index
            // outside the set.
            if (t < 0.0 && ibig > 0) {
                fret_ = lineMinimize(cancel);
                if (canceled_)
                    return p_;
                for (int j = 0; j < n_; ++j) {
                    // The last column fills the gap and the new direction takes the last place.
                    // This order also works when the replaced column is the last one.
                    directions[j][ibig - 1] = directions[j][n_ - 1];
                    directions[j][n_ - 1] = xi_[j];
                }
            }
        }
        ++iteration_;
        if (isCanceled(cancel))
            return p_;
    }
}

double Powell::lineMinimize(const std::atomic<bool>* cancel)
{
    const double largest = std::numeric_limits<double>::max();
    LineFunction line(p_, xi_, func_);
    Bracket bracket;
    double b = 0.9;
    bracket.bracketMinimum(0.0, b, line);
    while (bracket.fa >= largest || bracket.fb >= largest) {
        // Once the trial step has shrunk to nothing both ends lie at the current point, where
        // the objective itself overflows: no halving can help.
        if (b == 0.0)
            throw NR3::NRError(NR3::ErrorText::objectiveNotFinite, 1);
        b *= 0.5;
        bracket.bracketMinimum(0.0, b, line);
        if (isCanceled(cancel)) {
            canceled_ = true;
            // p_ has not moved, so fret_ is still its value.
            return fret_;
        }
    }
    if (isCanceled(cancel)) {
        canceled_ = true;
        return fret_;
    }
    const double xmin = bracket.brent(line, cancel);
    if (bracket.canceled) {
        canceled_ = true;
        return fret_;
    }
    // The line function refers to p_ and xi_, so both change only after its last evaluation.
    for (int j = 0; j < n_; ++j) {
        xi_[j] *= xmin;
        p_[j] += xi_[j];
    }
    return bracket.fmin;
}

} // namespace zor
