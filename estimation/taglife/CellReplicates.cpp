/*
 * Gathers the factors of each cell in the order they are drawn and reduces them to variances and
 * covariances afterwards. Covariances match two lists by position, so the cells of a pair must be
 * appended to in the same replicates.
 */
#include "estimation/taglife/CellReplicates.h"

#include "numerics/statistics/SampleStatistics.h"

namespace sorel {

void CellReplicates::append(const CorrectionCell& cell, double factor)
{
    values_[cell].append(factor);
}

void CellReplicates::addVariances(std::map<CorrectionCell, double>& variances) const
{
    for (const auto& [cell, factors] : values_)
        variances[cell] = zor::meanAndVariance(factors).second;
}

void CellReplicates::addCovariances(const std::set<CorrectionCellPair>& pairs,
                                    std::map<CorrectionCellPair, double>& covariances) const
{
    for (const CorrectionCellPair& pair : pairs) {
        const auto first = values_.find(pair.first);
        const auto second = values_.find(pair.second);
        // A pair lacking replicates on either side leaves its entry in covariances untouched.
        if (first != values_.end() && second != values_.end())
            covariances[pair] = zor::covariance(first->second, second->second);
    }
}

} // namespace sorel
