#pragma once

namespace NR3 {
namespace ErrorText {

// Failures of the minimisers beyond those of the linear algebra.
inline constexpr char objectiveNotFinite[] = "Objective function value is not finite";
inline constexpr char fletchStepTooSmall[] =
    "Step size too small to form difference gradients in Fletch";
inline constexpr char simplexStepTooSmall[] = "Step size too small to span the initial simplex";
inline constexpr char estimatesNotStable[] = "Estimates not stable after 100 re-estimations";

} // namespace ErrorText
} // namespace NR3
