/*
 * Checks the corrected-estimate calculators for the single, paired and triple designs on made-up
 * survivals and correction factors. Point estimates and variances are compared with fixed
 * reference numbers, and the two longest variance formulas also with a numerical delta method. For
 * that, the test shifts one input at a time inside the fakes and evaluates the same calculator
 * again, so the calculator has to read its inputs at each call.
 */
#include "CorrectedFakes.h"

#include "estimation/estimates/CorrectedSurvivalCalculator.h"
#include "estimation/estimates/PairedReleaseCorrectedCalculator.h"
#include "estimation/estimates/SingleReleaseCorrectedCalculator.h"
#include "estimation/estimates/TripleReleaseCorrectedCalculator.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace sorel;

namespace {

// Two releases, reaches 1 to 3 (records of four occasions). Reference values:
// tests/data/estimation/taglife/corrected_reference.py on these inputs.
class CorrectedCalculatorTest : public ::testing::Test {
protected:
    // Index 0 of the tables is filler, since reaches and sites count from 1. The factor pairs of
    // site 1 in one release with site 3 in the other stay unset and would read as -1. The pooled
    // values do not need them: a reach k brings in sites k - 1 and k at most. GoogleTest builds a
    // new fixture for each test, so shifted inputs do not carry over.
    void SetUp() override
    {
        const double phi[2][4] = {{0, 0.9, 0.8, 0.7}, {0, 0.85, 0.75, 0.6}};
        const double v[2][4] = {{0, 0.0004, 0.0009, 0.0016}, {0, 0.0005, 0.001, 0.002}};
        const double c[2][4] = {{0, 0.95, 0.85, 0.7}, {0, 0.93, 0.8, 0.66}};
        const double vc[2][4] = {{0, 1e-4, 2e-4, 3e-4}, {0, 1.2e-4, 2.5e-4, 3.5e-4}};
        for (int r = 0; r < 2; ++r) {
            for (int i = 1; i <= 3; ++i) {
                cjs.setSurvival(r, i, phi[r][i], v[r][i]);
                correction.setFactor(r, i, c[r][i], vc[r][i]);
            }
        }
        cjs.setCovariance(0, 1, 2, -1e-4);
        cjs.setCovariance(0, 2, 3, -1.5e-4);
        cjs.setCovariance(1, 1, 2, -2e-4);
        cjs.setCovariance(1, 2, 3, -1e-4);
        correction.setCovariance(0, 1, 0, 2, 8e-5);
        correction.setCovariance(0, 2, 0, 3, 1e-4);
        correction.setCovariance(0, 1, 0, 3, 5e-5);
        correction.setCovariance(1, 1, 1, 2, 9e-5);
        correction.setCovariance(1, 2, 1, 3, 1.2e-4);
        correction.setCovariance(1, 1, 1, 3, 6e-5);
        correction.setCovariance(0, 1, 1, 1, 3e-5);
        correction.setCovariance(0, 2, 1, 2, 4e-5);
        correction.setCovariance(0, 3, 1, 3, 5e-5);
        correction.setCovariance(0, 1, 1, 2, 2e-5);
        correction.setCovariance(0, 2, 1, 1, 2.5e-5);
        correction.setCovariance(0, 2, 1, 3, 3e-5);
        correction.setCovariance(0, 3, 1, 2, 3.5e-5);
    }

    FakeCjs cjs{2, 4};
    FakeCorrection correction;
    FakeStatistics statistics{{100, 150}};
};

// An input of an estimate: how to move it and its covariance with each other input.
struct Input {
    // Adds its argument to the input inside the fake, so the next evaluation of the estimate sees
    // the moved value.
    std::function<void(double)> shift;
    int release;
    bool isFactor;
    int index; // reach or site
};

// The delta-method variance of f over the inputs, from central-difference derivatives: an
// independent check of a hand-derived gradient.
double numericalDeltaVariance(const std::function<double()>& f, const std::vector<Input>& inputs,
                              const FakeCjs& cjs, const FakeCorrection& correction)
{
    const double h = 1e-6;
    std::vector<double> gradient;
    for (const Input& input : inputs) {
        // The shifts +h, -2h and +h bring the input back to its start, up to rounding, so the next
        // derivative is taken at the same point.
        input.shift(h);
        const double up = f();
        input.shift(-2 * h);
        const double down = f();
        input.shift(h);
        gradient.push_back((up - down) / (2 * h));
    }
    double variance = 0.0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Both orders of a pair are visited, which gives the factor 2 on the covariance terms; i
        // == j supplies the variances.
        for (std::size_t j = 0; j < inputs.size(); ++j) {
            const Input& a = inputs[i];
            const Input& b = inputs[j];
            double covariance = 0.0;
            // A survival paired with a factor, and survivals of two different releases, keep
            // covariance 0: they are treated as independent.
            if (a.isFactor && b.isFactor)
                covariance =
                    correction.correctionCovariance(a.release, 0, a.index, b.release, 0, b.index);
            else if (!a.isFactor && !b.isFactor && a.release == b.release)
                covariance = cjs.survivalCovariance(a.release, a.index, b.index);
            variance += gradient[i] * gradient[j] * covariance;
        }
    }
    return variance;
}

} // namespace

TEST_F(CorrectedCalculatorTest, SurvivalOfTheFirstReachHasNoFactorBefore)
{
    const CorrectedSurvivalCalculator calculator(cjs, correction);
    // 0.9 / 0.95; no covariance term.
    EXPECT_NEAR(0.9473684210526316, calculator.survival(0, 0, 1), 1e-15);
    // With phi = 0.9, v = 0.0004, c = 0.95 and vc = 1e-4 this is v / c^2 + phi^2 vc / c^4 - v vc /
    // c^4, about 4.43213e-4 + 9.94468e-5 - 4.9e-8. The small product term is far above the
    // tolerance, so dropping it would fail the test.
    EXPECT_NEAR(0.0005426109376079067, calculator.survivalVariance(0, 0, 1), 1e-17);
}

// The ratio c(1) / c(2) with its delta-method variance, whose covariance term is negative.
TEST_F(CorrectedCalculatorTest, SurvivalOfALaterReach)
{
    const CorrectedSurvivalCalculator calculator(cjs, correction);
    // 0.8 * 0.95 / 0.85: the factor at the start of the reach multiplies and the one at its end
    // divides.
    EXPECT_NEAR(0.8941176470588236, calculator.survival(0, 0, 2), 1e-15);
    // The ratio g = 0.95 / 0.85 has a variance of about 2.367e-4, lowered by the positive
    // covariance 8e-5 of the two factors. Then g^2 v + phi^2 vg - v vg is about 1.12422e-3 +
    // 1.5148e-4 - 2.1e-7.
    EXPECT_NEAR(0.0012754855521365884, calculator.survivalVariance(0, 0, 2), 1e-17);
}

TEST_F(CorrectedCalculatorTest, CumulativeSurvivalOfARelease)
{
    const SingleReleaseCorrectedCalculator calculator(statistics, cjs, correction);
    // In the product over the reaches the inner factors cancel, so the last one alone remains: 0.9
    // * 0.8 / 0.85 for reach 2 and 0.9 * 0.8 * 0.7 / 0.7 for reach 3.
    EXPECT_NEAR(0.8470588235294119, calculator.cumulativeSurvival(0, 2), 1e-15);
    EXPECT_NEAR(0.001362309934028568, calculator.cumulativeSurvivalVariance(0, 2), 1e-17);
    EXPECT_NEAR(0.7200000000000001, calculator.cumulativeSurvival(0, 3), 1e-15);
    EXPECT_NEAR(0.002572026926280717, calculator.cumulativeSurvivalVariance(0, 3), 1e-17);
}

// The R-weighted mean of the releases' corrected cumulative survivals.
TEST_F(CorrectedCalculatorTest, PooledCumulativeSurvival)
{
    const SingleReleaseCorrectedCalculator calculator(statistics, cjs, correction);
    EXPECT_NEAR(
        (100 * calculator.cumulativeSurvival(0, 2) + 150 * calculator.cumulativeSurvival(1, 2)) /
            250,
        calculator.pooledCumulativeSurvival(2), 1e-15);
    // The weighted sum is 84.706 + 119.531 = 204.237, divided by the 250 released.
    EXPECT_NEAR(0.8169485294117647, calculator.pooledCumulativeSurvival(2), 1e-15);
    EXPECT_NEAR(0.0007473340160013262, calculator.pooledCumulativeSurvivalVariance(2), 1e-17);
    EXPECT_NEAR(0.6357272727272727, calculator.pooledCumulativeSurvival(3), 1e-15);
    EXPECT_NEAR(0.0013704533812214923, calculator.pooledCumulativeSurvivalVariance(3), 1e-17);
}

// Pooled survival of reach k: U / D, with the variance against central-difference derivatives
// over every survival up to k and both releases' factors at the reach's two ends.
TEST_F(CorrectedCalculatorTest, PooledSurvivalAndItsDeltaMethodVariance)
{
    SingleReleaseCorrectedCalculator calculator(statistics, cjs, correction);
    // Reach 1: the releases' corrected survivals weighted by the numbers released.
    EXPECT_NEAR((100 * 0.9 / 0.95 + 150 * 0.85 / 0.93) / 250, calculator.pooledSurvival(1), 1e-15);
    // Reach 2 by hand: U = sum R phi1 phi2 / c2, D = sum R phi1 / c1.
    const double u = 100 * 0.9 * 0.8 / 0.85 + 150 * 0.85 * 0.75 / 0.8;
    // D is the weighted cumulative survival to the start of reach 2, so U / D is the survival
    // through that reach alone: about 204.237 / 231.834 = 0.881.
    const double d = 100 * 0.9 / 0.95 + 150 * 0.85 / 0.93;
    EXPECT_NEAR(u / d, calculator.pooledSurvival(2), 1e-15);

    for (int k = 1; k <= 3; ++k) {
        std::vector<Input> inputs;
        for (int r = 0; r < 2; ++r) {
            // Survivals of the earlier reaches are inputs too. They would cancel within one
            // release, but not in a ratio of sums over two releases.
            for (int j = 1; j <= k; ++j)
                inputs.push_back(
                    {[this, r, j](double h) { cjs.shiftSurvival(r, j, h); }, r, false, j});
            // Reach 1 has no site before it, so k = 1 takes site 1 alone, while k = 3 takes sites
            // 2 and 3. Together with the survivals that makes 4, 8 and 10 inputs for reaches 1, 2
            // and 3.
            for (int site = k > 1 ? k - 1 : k; site <= k; ++site)
                inputs.push_back({[this, r, site](double h) { correction.shiftFactor(r, site, h); },
                                  r, true, site});
        }
        const double expected = numericalDeltaVariance(
            [&calculator, k]() { return calculator.pooledSurvival(k); }, inputs, cjs, correction);
        // The tolerance is relative, because the numerical derivatives carry rounding and
        // truncation error that the closed formula does not.
        EXPECT_NEAR(expected, calculator.pooledSurvivalVariance(k), 1e-9 * expected)
            << "reach " << k;
    }
}

TEST_F(CorrectedCalculatorTest, PooledValuesNeedOneBinPerRelease)
{
    // The statistics report two bins while cjs still reports one, so the -1 results below follow
    // from the bin count of the statistics.
    const FakeStatistics twoBins({100, 150}, 2);
    const SingleReleaseCorrectedCalculator calculator(twoBins, cjs, correction);
    EXPECT_EQ(-1.0, calculator.pooledSurvival(2));
    EXPECT_EQ(-1.0, calculator.pooledSurvivalVariance(2));
    EXPECT_EQ(-1.0, calculator.pooledCumulativeSurvival(2));
    EXPECT_EQ(-1.0, calculator.pooledCumulativeSurvivalVariance(2));
    // The values of a single release do not depend on pooling and stay the same as with one bin.
    EXPECT_NEAR(0.8470588235294119, calculator.cumulativeSurvival(0, 2), 1e-15);
    EXPECT_NEAR(0.001362309934028568, calculator.cumulativeSurvivalVariance(0, 2), 1e-17);
}

TEST_F(CorrectedCalculatorTest, PairedSurvival)
{
    const PairedReleaseCorrectedCalculator calculator(cjs, correction);
    // The ratio of the two corrected first-reach survivals, (0.9 / 0.95) / (0.85 / 0.93). A ratio
    // above 1 is returned as it is, not cut off.
    EXPECT_NEAR(1.036532507739938, calculator.survival(), 1e-15);
    EXPECT_NEAR(0.0014686479793411058, calculator.survivalVariance(), 1e-17);
}

// Triple design: V1 releases 0 and 1, R2 = 2 and R3 = 3, first reach only.
TEST(TripleReleaseCorrectedCalculator, VirtualReleaseAndDamSurvival)
{
    FakeCjs cjs(4, 3);
    FakeCorrection correction;
    const double phi[] = {0.9, 0.85, 0.8, 0.7};
    const double v[] = {0.0004, 0.0005, 0.0006, 0.0008};
    const double c[] = {0.95, 0.93, 0.9, 0.88};
    const double vc[] = {1e-4, 1.2e-4, 1.5e-4, 1.8e-4};
    for (int r = 0; r < 4; ++r) {
        cjs.setSurvival(r, 1, phi[r], v[r]);
        correction.setFactor(r, 1, c[r], vc[r]);
    }
    // The first two columns are release indices, cast back to int below. The six rows cover the
    // pairs of four releases, so no covariance between factors reads as -1.
    const double covariances[][3] = {{0, 1, 3e-5},   {0, 2, 2e-5},   {0, 3, 1e-5},
                                     {1, 2, 2.5e-5}, {1, 3, 1.5e-5}, {2, 3, 4e-5}};
    for (const auto& cov : covariances)
        correction.setCovariance(int(cov[0]), 1, int(cov[1]), 1, cov[2]);
    // Released numbers are given for the two V1 releases alone, as they are the weights of the
    // virtual release; R2 and R3 enter unweighted.
    const FakeStatistics statistics({100, 150});
    TripleReleaseCorrectedCalculator calculator(statistics, cjs, correction);

    // (100 * 0.9 / 0.95 + 150 * 0.85 / 0.93) / 250.
    EXPECT_NEAR(0.9273344651952461, calculator.virtualReleaseSurvival(), 1e-15);
    EXPECT_NEAR(0.0003507425148992226, calculator.virtualReleaseSurvivalVariance(), 1e-17);
    // The virtual release survival times R3's corrected survival over R2's: 0.92733 * (0.7 / 0.88)
    // / (0.8 / 0.9).
    EXPECT_NEAR(0.8298589674332456, calculator.damSurvival(), 1e-15);
    EXPECT_NEAR(0.00225080134497639, calculator.damSurvivalVariance(), 1e-16);

    // Without R2's and R3's survival variances the dam variance is the delta method over the V1
    // survivals and all six factors.
    cjs.setSurvival(2, 1, phi[2], 0.0);
    cjs.setSurvival(3, 1, phi[3], 0.0);
    // Six inputs: the survivals of releases 0 and 1 and the factors of releases 0 to 3. The
    // survivals of R2 and R3 are left out because a variance of 0 would make their terms vanish.
    std::vector<Input> inputs;
    for (int r = 0; r < 2; ++r)
        inputs.push_back({[&cjs, r](double h) { cjs.shiftSurvival(r, 1, h); }, r, false, 1});
    for (int r = 0; r < 4; ++r)
        inputs.push_back(
            {[&correction, r](double h) { correction.shiftFactor(r, 1, h); }, r, true, 1});
    const double expected = numericalDeltaVariance(
        [&calculator]() { return calculator.damSurvival(); }, inputs, cjs, correction);
    EXPECT_NEAR(expected, calculator.damSurvivalVariance(), 1e-9 * expected);
}
