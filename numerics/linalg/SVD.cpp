/*
 * Splits a matrix A into u, the singular values w and v, so that A = u diag(w) v^T. decompose()
 * starts from the copy of A in u, reduces it to a diagonal w and an off-diagonal rv1, builds u and
 * v from the reflections stored in u, and then rotates rv1 away. reorder() sorts the result and
 * must run before the default threshold is taken, because that reads w[0] as the largest value.
 * rank() counts the values above a threshold.
 */
#include "numerics/linalg/SVD.h"

#include "numerics/linalg/NRError.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace NR3 {

namespace {

// |a| sqrt(1 + (b/a)^2) with the larger magnitude as a: no overflow or underflow on the way.
double pythag(double a, double b)
{
    const double absa = std::abs(a);
    const double absb = std::abs(b);
    if (absa > absb) {
        const double ratio = absb / absa;
        return absa * std::sqrt(1.0 + ratio * ratio);
    }
    // Here absb is at least absa, so a zero means both are zero and the ratio would be 0 / 0.
    if (absb == 0.0)
        return 0.0;
    const double ratio = absa / absb;
    return absb * std::sqrt(1.0 + ratio * ratio);
}

// |a| with the sign of b (b = 0 counts as positive).
double withSignOf(double a, double b)
{
    return b >= 0.0 ? std::abs(a) : -std::abs(a);
}

const int maxSweeps = 30;

} // namespace

SVD::SVD(const DenseMatrix& a)
    : m(a.rows()), n(a.cols()), u(a), v(n, n), w(n > 0 ? n : 0),
      eps(std::numeric_limits<double>::epsilon()), tsh(0.0)
{
    decompose();
    reorder();
    tsh = defaultThreshold();
}

double SVD::defaultThreshold() const
{
    // For a 4 x 4 matrix the root is 3, so with w[0] = 2 the threshold is 3 eps, about 6.7e-16.
    return w.empty() ? 0.0 : 0.5 * std::sqrt(m + n + 1.0) * w[0] * eps;
}

// A negative argument selects the default. The threshold used is kept in tsh, and the comparison
// is strict, so a singular value of 0 is not counted even with a threshold of 0.
int SVD::rank(double thresh)
{
    tsh = thresh >= 0.0 ? thresh : defaultThreshold();
    return static_cast<int>(
        std::count_if(w.begin(), w.end(), [this](double s) { return s > tsh; }));
}

void SVD::decompose()
{
    // l, nm and g outlive the single loops; the accumulation of v relies on values carried from
    // one round to the next.
    int l = 0;
    int nm = 0;
    double c, f, h, s, x, y, z;
    double anorm = 0.0;
    double g = 0.0;
    double scale = 0.0;
    std::vector<double> rv1(w.size());

    // Householder reduction to bidiagonal form.
    for (int i = 0; i < n; ++i) {
        // l - 1 is the first column to the right of the diagonal.
        l = i + 2;
        // g and scale still hold the result of the previous round's row step, which is the element
        // above this diagonal element. In the first round both are 0, so rv1[0] is 0.
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m) {
            for (int k = i; k < m; ++k)
                scale += std::abs(u[k][i]);
            // Dividing by the sum of magnitudes keeps the squares in range. A column of zeros
            // needs no reflection and gives w[i] = 0.
            if (scale != 0.0) {
                for (int k = i; k < m; ++k) {
                    u[k][i] /= scale;
                    s += u[k][i] * u[k][i];
                }
                f = u[i][i];
                // g takes the sign opposite to f, so f - g adds magnitudes and loses no digits.
                // For the column (3, 4) the scale is 7, f is 3/7 and g is -5/7; the reflection
                // vector starts with 8/7 and w[i] becomes -5.
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                u[i][i] = f - g;
                for (int j = l - 1; j < n; ++j) {
                    s = 0.0;
                    for (int k = i; k < m; ++k)
                        s += u[k][i] * u[k][j];
                    f = s / h;
                    for (int k = i; k < m; ++k)
                        u[k][j] += f * u[k][i];
                }
                // The reflection vector stays in u, where the left-hand accumulation finds it
                // later.
                for (int k = i; k < m; ++k)
                    u[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        // The last column has nothing to its right, and rows beyond m do not exist.
        if (i + 1 <= m && i + 1 != n) {
            for (int k = l - 1; k < n; ++k)
                scale += std::abs(u[i][k]);
            if (scale != 0.0) {
                for (int k = l - 1; k < n; ++k) {
                    u[i][k] /= scale;
                    s += u[i][k] * u[i][k];
                }
                f = u[i][l - 1];
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                u[i][l - 1] = f - g;
                // The part of rv1 beyond i serves as scratch space here; each of these elements
                // gets its final value at the start of its own round.
                for (int k = l - 1; k < n; ++k)
                    rv1[k] = u[i][k] / h;
                for (int j = l - 1; j < m; ++j) {
                    s = 0.0;
                    for (int k = l - 1; k < n; ++k)
                        s += u[j][k] * u[i][k];
                    for (int k = l - 1; k < n; ++k)
                        u[j][k] += s * rv1[k];
                }
                for (int k = l - 1; k < n; ++k)
                    u[i][k] *= scale;
            }
        }
        // The largest sum of a diagonal element and its off-diagonal neighbour sets the scale
        // against which later elements count as negligible.
        anorm = std::max(anorm, std::abs(w[i]) + std::abs(rv1[i]));
    }

    // Accumulation of the right-hand transformations.
    for (int i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            // g is rv1[i + 1] and l is i + 1, both left by the previous round. A zero g means that
            // row had no reflection, so v only gets its identity row and column here.
            if (g != 0.0) {
                // Double division avoids a possible underflow.
                for (int j = l; j < n; ++j)
                    v[j][i] = (u[i][j] / u[i][l]) / g;
                for (int j = l; j < n; ++j) {
                    s = 0.0;
                    for (int k = l; k < n; ++k)
                        s += u[i][k] * v[k][j];
                    for (int k = l; k < n; ++k)
                        v[k][j] += s * v[k][i];
                }
            }
            for (int j = l; j < n; ++j)
                v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }

    // Accumulation of the left-hand transformations.
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (int j = l; j < n; ++j)
            u[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (int j = l; j < n; ++j) {
                s = 0.0;
                for (int k = l; k < m; ++k)
                    s += u[k][i] * u[k][j];
                f = (s / u[i][i]) * g;
                for (int k = i; k < m; ++k)
                    u[k][j] += f * u[k][i];
            }
            for (int j = i; j < m; ++j)
                u[j][i] *= g;
        } else {
            for (int j = i; j < m; ++j)
                u[j][i] = 0.0;
        }
        // Adds the 1 of the identity matrix, which completes the column; where g was 0 the column
        // becomes a unit vector.
        ++u[i][i];
    }

    // Diagonalisation of the bidiagonal form: implicit-shift QR sweeps per singular value.
    for (int k = n - 1; k >= 0; --k) {
        for (int its = 0; its < maxSweeps; ++its) {
            bool cancel = true;
            // Looks upward from k for the start of a block that can be treated on its own. A
            // negligible rv1[l] separates it directly; a negligible w[l - 1] needs the
            // cancellation first. The test for l == 0 comes first and keeps w[-1] from being read.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (l == 0 || std::abs(rv1[l]) <= eps * anorm) {
                    cancel = false;
                    break;
                }
                if (std::abs(w[nm]) <= eps * anorm)
                    break;
            }
            if (cancel) {
                // Cancellation of rv1[l] when w[l - 1] is negligible.
                c = 0.0;
                s = 1.0;
                // Each rotation moves the unwanted element one place further until it is
                // negligible or the block ends. The rotations act from the left, so only u is
                // updated.
                for (int i = l; i < k + 1; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::abs(f) <= eps * anorm)
                        break;
                    g = w[i];
                    h = pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (int j = 0; j < m; ++j) {
                        y = u[j][nm];
                        z = u[j][i];
                        u[j][nm] = y * c + z * s;
                        u[j][i] = z * c - y * s;
                    }
                }
            }
            z = w[k];
            // The block has shrunk to one element, so w[k] is final apart from its sign. Negating
            // the column of v along with it keeps the product unchanged.
            if (l == k) {
                // Converged; singular values are made non-negative.
                if (z < 0.0) {
                    w[k] = -z;
                    for (int j = 0; j < n; ++j)
                        v[j][k] = -v[j][k];
                }
                break;
            }
            // The last of the 30 passes still tests for convergence but starts no further sweep,
            // so one singular value gets at most 29 sweeps.
            if (its == maxSweeps - 1)
                throw NRError(ErrorText::svdNoConvergence, 1);
            // Shift from the bottom 2 x 2 minor.
            x = w[l];
            nm = k - 1;
            y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            // withSignOf() gives g the sign of f, so their sum has a magnitude of at least 1 and
            // the division by it is harmless.
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;
            // Next QR transformation.
            c = s = 1.0;
            // Every step applies two rotations: the first acts on columns of v, the second on
            // columns of u, and together they push the disturbance one place down the block.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int jj = 0; jj < n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                // When this is 0, c and s keep the values of the first rotation.
                z = pythag(f, h);
                w[j] = z;
                // The rotation is arbitrary when z is 0.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int jj = 0; jj < m; ++jj) {
                    y = u[jj][j];
                    z = u[jj][i];
                    u[jj][j] = y * c + z * s;
                    u[jj][i] = z * c - y * s;
                }
            }
            // Stores the ends of the block for the next pass, whose search tests whether rv1[k]
            // has become negligible.
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

void SVD::reorder()
{
    // Shell sort into decreasing order, moving the columns of u and v along.
    int inc = 1;
    std::vector<double> su(m > 0 ? m : 0);
    std::vector<double> sv(w.size());
    // Grows the increment through 1, 4, 13, 40 until it exceeds n; the loop below divides before
    // use. For n = 10 it stops at 13 and sorts with 4 and then 1.
    do {
        inc *= 3;
        inc++;
    } while (inc <= n);
    do {
        inc /= 3;
        for (int i = inc; i < n; ++i) {
            const double sw = w[i];
            // The columns are saved because the shifts below overwrite them.
            for (int k = 0; k < m; ++k)
                su[k] = u[k][i];
            for (int k = 0; k < n; ++k)
                sv[k] = v[k][i];
            int j = i;
            while (w[j - inc] < sw) {
                w[j] = w[j - inc];
                for (int k = 0; k < m; ++k)
                    u[k][j] = u[k][j - inc];
                for (int k = 0; k < n; ++k)
                    v[k][j] = v[k][j - inc];
                j -= inc;
                // Stops before w[j - inc] would be read at a negative index.
                if (j < inc)
                    break;
            }
            w[j] = sw;
            for (int k = 0; k < m; ++k)
                u[k][j] = su[k];
            for (int k = 0; k < n; ++k)
                v[k][j] = sv[k];
        }
    } while (inc > 1);

    // Flip the signs of column pairs that are mostly negative.
    for (int k = 0; k < n; ++k) {
        int negatives = 0;
        for (int i = 0; i < m; ++i)
            if (u[i][k] < 0.0)
                ++negatives;
        for (int j = 0; j < n; ++j)
            if (v[j][k] < 0.0)
                ++negatives;
        // Changing the sign of both columns leaves u diag(w) v^T as it is. With m = 3 and n = 2
        // the limit is 2, so three negatives cause a flip; exactly half, such as 2 of 4, does not.
        if (negatives > (m + n) / 2) {
            for (int i = 0; i < m; ++i)
                u[i][k] = -u[i][k];
            for (int j = 0; j < n; ++j)
                v[j][k] = -v[j][k];
        }
    }
}

} // namespace NR3
