#include "numerics/statistics/SpecialFunctions.h"

#include "numerics/linalg/NRError.h"

#include <algorithm>
#include <cmath>

namespace {

const double gammlnCoefficients[14] = {
    57.1562356658629235,     -59.5979603554754912,    14.1360979747417471,
    -0.491913816097620199,   .339946499848118887e-4,  .465236289270485756e-4,
    -.983744753048795646e-4, .158088703224912494e-3,  -.210264441724104883e-3,
    .217439618115212643e-3,  -.164318106536763890e-3, .844182239838527433e-4,
    -.261908384015814087e-4, .368991826595316234e-5};

const double erfcCoefficients[28] = {-1.3026537197817094,
                                     6.4196979235649026e-1,
                                     1.9476473204185836e-2,
                                     -9.561514786808631e-3,
                                     -9.46595344482036e-4,
                                     3.66839497852761e-4,
                                     4.2523324806907e-5,
                                     -2.0278578112534e-5,
                                     -1.624290004647e-6,
                                     1.303655835580e-6,
                                     1.5626441722e-8,
                                     -8.5238095915e-8,
                                     6.529054439e-9,
                                     5.059343495e-9,
                                     -9.91364156e-10,
                                     -2.27365122e-10,
                                     9.6467911e-11,
                                     2.394038e-12,
                                     -6.886027e-12,
                                     8.94487e-13,
                                     3.13092e-13,
                                     -1.12708e-13,
                                     3.81e-16,
                                     7.106e-15,
                                     -1.523e-15,
                                     -9.4e-17,
                                     1.21e-16,
                                     -2.8e-17};

} // namespace

double gammln(double x)
{
    if (x <= 0.0)
        throw NR3::NRError(NR3::ErrorText::badArgInGammln, 1);
    double y = x;
    const double tmp = x + 5.24218750000000000;
    const double head = (x + 0.5) * std::log(tmp) - tmp;
    double ser = 0.999999999999997092;
    for (double c : gammlnCoefficients)
        ser += c / ++y;
    return head + std::log(2.5066282746310005 * ser / x);
}

namespace {

// Four arguments' recurrences in one vector (two registers without AVX): each element's
// operations are the scalar ones (no fused multiply-add), so each argument's result is its own.
typedef double LaneQuad __attribute__((vector_size(32)));

// The Clenshaw recurrence of lanes side by side (scalars or quads), from d = dd = 0.
template <typename Lane, int N>
[[gnu::always_inline]] inline void recurrence(const Lane (&ty)[N], Lane (&d)[N], Lane (&dd)[N])
{
    for (int i = 0; i < N; ++i) {
        d[i] = Lane{} * 0.0;
        dd[i] = Lane{} * 0.0;
    }
    for (int j = 27; j > 0; --j) {
        const Lane c = Lane{} + erfcCoefficients[j];
        // Unrolled, the lanes stay in registers.
#pragma GCC unroll 8
        for (int i = 0; i < N; ++i) {
            const Lane tmp = d[i];
            d[i] = ty[i] * d[i] - dd[i] + c;
            dd[i] = tmp;
        }
    }
}

// The arguments are checked before their lanes run: an error thrown inside the processor's
// choice of erfcchebAllLanes below ends the program, since GCC leaves the clones' unwinding
// without the clean-up that the error's construction needs.
void requireNonnegative(const double* z, int count)
{
    for (int i = 0; i < count; ++i) {
        if (z[i] < 0.0)
            throw NR3::NRError(NR3::ErrorText::erfcchebNegativeArgument, 1);
    }
}

// erfccheb at N nonnegative arguments, their recurrences side by side, four to a vector when N
// allows; each argument's operations are those of it alone.
template <int N> [[gnu::always_inline]] inline void erfcchebSideBySide(const double* z, double* out)
{
    double t[N];
    double ty[N];
    for (int i = 0; i < N; ++i) {
        t[i] = 2.0 / (2.0 + z[i]);
        ty[i] = 4.0 * t[i] - 2.0;
    }
    double d[N];
    double dd[N];
    if constexpr (N % 4 == 0) {
        constexpr int quads = N / 4;
        LaneQuad quadTy[quads];
        LaneQuad quadD[quads];
        LaneQuad quadDd[quads];
        for (int k = 0; k < quads; ++k)
            quadTy[k] = LaneQuad{ty[4 * k], ty[4 * k + 1], ty[4 * k + 2], ty[4 * k + 3]};
        recurrence(quadTy, quadD, quadDd);
        for (int i = 0; i < N; ++i) {
            d[i] = quadD[i / 4][i % 4];
            dd[i] = quadDd[i / 4][i % 4];
        }
    } else {
        recurrence(ty, d, dd);
    }
    for (int i = 0; i < N; ++i)
        out[i] = t[i] * std::exp(-z[i] * z[i] + 0.5 * (erfcCoefficients[0] + ty[i] * d[i]) - dd[i]);
}

// All lanes at once, also compiled for AVX2 (still without fused multiply-add) and chosen by
// the processor when the program loads. A ThreadSanitizer build takes the default only: the
// choice is made before the sanitizer's runtime is set up, and crashes there.
#if defined(__SANITIZE_THREAD__)
#define SOREL_LANE_CLONES
#else
#define SOREL_LANE_CLONES __attribute__((target_clones("avx2", "default")))
#endif
SOREL_LANE_CLONES void erfcchebAllLanes(const double* z, double* out)
{
    erfcchebSideBySide<ErfcLanes>(z, out);
}

} // namespace

double erfccheb(double z)
{
    requireNonnegative(&z, 1);
    double value = 0.0;
    erfcchebSideBySide<1>(&z, &value);
    return value;
}

void erfcchebLanes(const double* z, double* out, int count)
{
    requireNonnegative(z, count);
    switch (count) {
    case 1:
        erfcchebSideBySide<1>(z, out);
        return;
    case 2:
        erfcchebSideBySide<2>(z, out);
        return;
    case 4:
        erfcchebSideBySide<4>(z, out);
        return;
    case 8:
        erfcchebSideBySide<8>(z, out);
        return;
    case ErfcLanes:
        erfcchebAllLanes(z, out);
        return;
    default: {
        // Unused lanes run on z = 0.
        double lanes[ErfcLanes] = {};
        double values[ErfcLanes];
        std::copy(z, z + count, lanes);
        erfcchebAllLanes(lanes, values);
        std::copy(values, values + count, out);
    }
    }
}
