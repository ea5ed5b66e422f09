#pragma once

#include <stdexcept>
#include <string>

namespace NR3 {

// The exception of all numerical code. Thrown by value, caught by reference; handlers show the
// message, which what() gives too, so one handler of std::exception serves every failure. The
// message always points to text that lives until the program ends, so a caught error can be
// kept, copied or shown later without owning anything.
struct NRError : std::runtime_error {
    const char* message;
    int code; // 0 for the evaluation and iteration caps of simplex and direction set, 1 otherwise

    explicit NRError(const char* message, int code = 1)
        : std::runtime_error(message), message(message), code(code)
    {
    }

    // Text composed at run time (for example a third-party library's formatted error) is copied
    // once into process-wide storage that is never released, and the stable copy is returned.
    // Equal texts share one copy, so repeated failures do not grow the storage.
    static const char* keepText(const std::string& text);
};

// The messages thrown by the numerical library.
namespace ErrorText {
inline constexpr char singularMatrixInLU[] = "Singular matrix in LUdcmp";
inline constexpr char luSolveBadSizes[] = "LUdcmp::solve bad sizes";
inline constexpr char luNotSquare[] = "Non-square matrix in LUdcmp";
inline constexpr char svdNoConvergence[] = "no convergence in 30 svdcmp iterations";
inline constexpr char singularHessian[] = "Singular Hessian in calculating covariance matrix";
inline constexpr char roundoffInLineSearch[] = "Roundoff problem in lnsrch.";
inline constexpr char tooManyIterationsDfpmin[] = "too many iterations in dfpmin";
inline constexpr char tooManyIterationsBrent[] = "Too many iterations in brent";
inline constexpr char maximumIterationsExceeded[] = "Maximum number of iterations exceeded";
inline constexpr char badArgInGammln[] = "bad arg in gammln";
inline constexpr char erfcchebNegativeArgument[] = "erfccheb requires nonnegative argument";
inline constexpr char badSigInNormaldist[] = "bad sig in Normaldist";
} // namespace ErrorText

} // namespace NR3
