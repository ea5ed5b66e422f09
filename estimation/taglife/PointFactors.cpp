#include "estimation/taglife/PointFactors.h"

#include "estimation/taglife/CellTimes.h"
#include "estimation/taglife/SurvivalFunction.h"

#include <vector>

namespace sorel {

namespace {

// The curve's values at the times, evaluated side by side.
std::vector<double> valuesAt(const SurvivalFunction& curve, const QVector<double>& times)
{
    std::vector<double> values(static_cast<std::size_t>(times.size()));
    curve.values(times.constData(), values.data(), times.size());
    return values;
}

// The mean of S(t) over the times.
double meanSurvival(const SurvivalFunction& curve, const QVector<double>& times)
{
    double sum = 0.0;
    for (double s : valuesAt(curve, times))
        sum += s;
    return sum / times.size();
}

// The mean of S(t) / S(v) over the parallel times to the site and to the virtual release.
double meanSurvival(const SurvivalFunction& curve, const QVector<double>& times,
                    const QVector<double>& timesToVirtual)
{
    const std::vector<double> values = valuesAt(curve, times);
    const std::vector<double> virtualValues = valuesAt(curve, timesToVirtual);
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        sum += values[i] / virtualValues[i];
    return sum / times.size();
}

double cellFactor(const CorrectionCell& cell, const CellTimes& times, const SurvivalFunction& curve)
{
    if (times.usesVirtualRelease(cell))
        return meanSurvival(curve, times.travel(cell), times.toVirtual(cell));
    return meanSurvival(curve, times.travel(cell));
}

} // namespace

// A cell without a curve to evaluate (its bin mapped to no fitted tag-life dataset) has no
// factor either, so it counts with the cells short of data.
PointFactors PointFactors::compute(const std::set<CorrectionCell>& cells,
                                   const std::set<CorrectionCellPair>& pairs,
                                   const CellTimes& times, const SurvivalFunctionMap& curves,
                                   const TagLifeBins& bins)
{
    PointFactors factors;
    factors.binCurves = BinCurves(curves, bins);
    const auto check = [&](const CorrectionCell& cell) {
        if (times.count(cell) < minTimes || !factors.binCurves.of(cell.bin))
            factors.noDataCells.insert(cell);
    };
    for (const CorrectionCell& cell : cells)
        check(cell);
    for (const CorrectionCellPair& pair : pairs) {
        check(pair.first);
        check(pair.second);
    }
    for (const CorrectionCell& cell : cells) {
        if (!factors.noDataCells.count(cell))
            factors.estimates[cell] = cellFactor(cell, times, *factors.binCurves.of(cell.bin));
    }
    return factors;
}

} // namespace sorel
