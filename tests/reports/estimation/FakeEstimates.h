/*
 * Stands in for a fitted estimate set, so that a report can be run on numbers the test picks
 * itself. A test fills the public maps and fields and hands the object to a report, which reads it
 * back through the getters of the Estimates interface. Cells are keyed by release index from 0 and
 * reach from 1, so {0, 2} is the second reach of the first release.
 */
#pragma once

#include "estimation/estimates/Estimates.h"

#include <map>
#include <utility>

// An estimate set whose values a test sets cell by cell; every value not set is -1 ("not
// available"), as the interface answers for what a set lacks.
class FakeEstimates : public sorel::Estimates {
public:
    using Cell = std::pair<int, int>;

    // The two counts go to the base class and do not limit the maps: a cell outside them is stored
    // and returned like any other.
    FakeEstimates(int releases, int reaches)
    {
        releaseCount_ = releases;
        reachCount_ = reaches;
    }
    // The stored variances stay as they are and their getters still return them, so a reader has
    // to ask for this flag as well.
    void setVarianceUnavailable(bool unavailable) { varianceUnavailable_ = unavailable; }

    std::map<Cell, double> survivals, survivalVariances, captures, captureVariances, cumulatives,
        cumulativeVariances;
    std::map<int, double> lambdas, lambdaVariances, pooled, pooledVariances, pooledCumulatives,
        pooledCumulativeVariances;
    // The virtual release starts at survival 1 with variance 0, not at the -1 of a missing value.
    double design = -1.0, designVariance = -1.0, virtualSurvival = 1.0, virtualVariance = 0.0;
    double logLikelihoodValue = 0.0;
    int parameters = 0;
    bool equated = true, complete = true;

    double survival(int k, int r) const override { return get(survivals, Cell{k, r}); }
    double survivalVariance(int k, int r) const override
    {
        return get(survivalVariances, Cell{k, r});
    }
    bool survivalEquated() const override { return equated; }
    bool hasCommonParameters() const override { return false; }
    bool correctionComplete() const override { return complete; }
    double designSurvival() const override { return design; }
    double designSurvivalVariance() const override { return designVariance; }
    double virtualReleaseSurvival() const override { return virtualSurvival; }
    double virtualReleaseSurvivalVariance() const override { return virtualVariance; }
    double pooledSurvival(int r) const override { return get(pooled, r); }
    double pooledSurvivalVariance(int r) const override { return get(pooledVariances, r); }
    int parameterCount() const override { return parameters; }
    double logLikelihood() const override { return logLikelihoodValue; }
    double binSurvival(int, int, int) const override { return -1.0; }
    double binSurvivalVariance(int, int, int) const override { return -1.0; }
    double binCapture(int, int, int) const override { return -1.0; }
    double capture(int k, int r) const override { return get(captures, Cell{k, r}); }
    double binCaptureVariance(int, int, int) const override { return -1.0; }
    double captureVariance(int k, int r) const override
    {
        return get(captureVariances, Cell{k, r});
    }
    double binLambda(int, int) const override { return -1.0; }
    double lambda(int k) const override { return get(lambdas, k); }
    double binLambdaVariance(int, int) const override { return -1.0; }
    double lambdaVariance(int k) const override { return get(lambdaVariances, k); }
    double cumulativeSurvival(int k, int r) const override { return get(cumulatives, Cell{k, r}); }
    double cumulativeSurvivalVariance(int k, int r) const override
    {
        return get(cumulativeVariances, Cell{k, r});
    }
    double pooledCumulativeSurvival(int r) const override { return get(pooledCumulatives, r); }
    double pooledCumulativeSurvivalVariance(int r) const override
    {
        return get(pooledCumulativeVariances, r);
    }
    int binCount(int) const override { return 0; }

private:
    // Looks up with find because operator[] would insert a zero for a missing key and cannot be
    // used on a const map. A stored -1 reads the same as a missing cell.
    template <typename Map, typename Key> static double get(const Map& map, const Key& key)
    {
        const auto found = map.find(key);
        return found == map.end() ? -1.0 : found->second;
    }
};
