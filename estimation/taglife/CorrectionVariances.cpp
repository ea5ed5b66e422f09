/*
 * Merges the results of the tag-life and the full bootstrap into the variances and covariances of
 * the correction tables. Both methods go through the requested keys, pass over cells marked as
 * having no data, look up the two bootstrap values and weight the excess of the full one by the
 * chance of a miss. Keys passed over keep whatever the tables held before.
 */
#include "estimation/taglife/CorrectionVariances.h"

#include "estimation/taglife/BinCurves.h"
#include "studydb/queries/TagLifeCorrectionStore.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorel {

CorrectionVariances::CorrectionVariances(const BinCurves& binCurves,
                                         CaptureProbability captureProbability)
    : binCurves_(binCurves), captureProbability_(std::move(captureProbability))
{
}

void CorrectionVariances::combineVariances(const std::set<CorrectionCell>& cells,
                                           const CellMap& tagLifeVariances,
                                           const CellMap& fullVariances,
                                           CorrectionTables& tables) const
{
    for (const CorrectionCell& cell : cells) {
        if (tables.noDataCells.count(cell))
            continue;
        const auto tagLife = tagLifeVariances.find(cell);
        const auto full = fullVariances.find(cell);
        // Both bootstraps must have a value, as neither alone gives the excess.
        if (tagLife == tagLifeVariances.end() || full == fullVariances.end())
            continue;
        const double p = captureProbability_(cell.bin, cell.site);
        const double t = tagLife->second;
        // With p = 0.8, t = 0.02 and a full variance of 0.05 this gives 0.02 + 0.2 * 0.03 = 0.026.
        // The clamp keeps the result from falling below t when the full bootstrap happens to vary
        // less.
        tables.variances[cell] =
            std::isnan(p) ? 0.0 : t + (1.0 - p) * std::max(full->second - t, 0.0);
    }
}

void CorrectionVariances::combineCovariances(const std::set<CorrectionCellPair>& pairs,
                                             const PairMap& tagLifeCovariances,
                                             const PairMap& fullCovariances,
                                             CorrectionTables& tables) const
{
    for (const CorrectionCellPair& pair : pairs) {
        if (tables.noDataCells.count(pair.first) || tables.noDataCells.count(pair.second))
            continue;
        double value = 0.0;
        // Each curve is refitted to its own resample, so cells of different curves get 0 without
        // any lookup, even when the bootstraps hold no value for the pair.
        if (binCurves_.of(pair.first.bin) == binCurves_.of(pair.second.bin)) {
            const auto tagLife = tagLifeCovariances.find(pair);
            const auto full = fullCovariances.find(pair);
            if (tagLife == tagLifeCovariances.end() || full == fullCovariances.end())
                continue;
            const double p1 = captureProbability_(pair.first.bin, pair.first.site);
            const double p2 = captureProbability_(pair.second.bin, pair.second.site);
            const double t = tagLife->second;
            // The excess counts only when the fish is missed at both sites, hence the product. The
            // clamp works on the difference, not the sign: t = -0.01 with a full covariance of
            // -0.03 stays -0.01.
            value = std::isnan(p1) || std::isnan(p2)
                        ? 0.0
                        : t + (1.0 - p1) * (1.0 - p2) * std::max(full->second - t, 0.0);
        }
        tables.covariances[pair] = value;
        // Stored under both orders so that a reader need not know which one was requested; the
        // lookups above use only the pair's own order.
        tables.covariances[pair.reversed()] = value;
    }
}

} // namespace sorel
