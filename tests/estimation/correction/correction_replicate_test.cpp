// The fish's times of a replicate, drawn as the full bootstrap draws them: for every cell, one
// pure travel time (and, with the virtual release, one pure time to it) per fish detected there,
// with that fish's hold added, and the factor the mean of the curve over the sums. The holds of
// a lot are alike when its fish were activated and released together, and differ otherwise.
#include "CorrectionTest.h"

#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"
#include "studydb/queries/TravelTimeData.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace sorel;

namespace {

struct ReplicateCase {
    const char* name;
    bool usingVirtualRelease;
    bool holdsDiffer;
};

std::string caseName(const testing::TestParamInfo<ReplicateCase>& info)
{
    return info.param.name;
}

// What a replicate draws a cell's times from: its fish's holds, the pure travel times of the
// cell's release to the site and, with the virtual release, the pure times to it.
struct CellDraws {
    QVector<double> holds;
    QVector<double> travel;
    QVector<double> virtualTimes;
    bool toVirtual = false;

    // A cell the replicate draws nothing for keeps its point factor.
    bool drawsNothing() const
    {
        return holds.isEmpty() || travel.isEmpty() || (toVirtual && virtualTimes.isEmpty());
    }
};

CellDraws drawsOf(TagLifeCorrection& correction, const SorelEnvironment& environment,
                  const CorrectionCell& cell)
{
    TravelTimeData& times = correction.timeData();
    const int release = environment.releaseIdOfBin(cell.bin);
    return {times.holdTimes(cell.bin, cell.site), times.pureTravelTimes(release, cell.site),
            times.pureTimesToVirtual(release, cell.site),
            correction.usesVirtualRelease(cell.bin, cell.site)};
}

class ReplicateDraws : public CorrectionTest, public testing::WithParamInterface<ReplicateCase> {};

} // namespace

TEST_P(ReplicateDraws, FactorsAreMeansOverDrawnTimesWithEachFishsHold)
{
    const ReplicateCase& c = GetParam();
    loadCorrectionStudy(QStringLiteral("single"), 0, c.usingVirtualRelease);
    if (c.holdsDiffer) {
        exec("UPDATE hold_times SET hold_time = hold_time + (tag_id % 4) * 0.125");
        rebuild();
    }
    runCorrection();
    correction->prepareReplicates();
    ASSERT_EQ(1, correction->replicates().curveCount());
    const SurvivalFunction& curve = *functions.value(curveDataset);
    SurvivalMemo memo(curve);
    TagLifeCorrection::CellMap factors = correction->estimates();
    zor::RandomGenerator generator(99);
    correction->replicates().replicateFactors(0, memo, generator, factors);

    zor::RandomGenerator expectedDraws(99);
    int drawn = 0;
    for (const auto& [cell, point] : correction->estimates()) {
        SCOPED_TRACE(std::to_string(cell.bin) + " at " + std::to_string(cell.site));
        const CellDraws from = drawsOf(*correction, *environment, cell);
        const QVector<double>& holds = from.holds;
        const bool toVirtual = from.toVirtual;
        if (from.drawsNothing()) {
            EXPECT_EQ(point, factors.at(cell));
            continue;
        }
        QVector<double> sums;
        zor::resample(from.travel, sums, holds.size(), expectedDraws);
        QVector<double> virtualSums;
        if (toVirtual)
            zor::resample(from.virtualTimes, virtualSums, holds.size(), expectedDraws);
        double sum = 0.0;
        for (int i = 0; i < holds.size(); ++i) {
            const double s = curve.value(sums[i] + holds[i]);
            sum += toVirtual ? s / curve.value(virtualSums[i] + holds[i]) : s;
        }
        EXPECT_EQ(sum / holds.size(), factors.at(cell));
        ++drawn;
    }
    EXPECT_GT(drawn, 2);
    EXPECT_EQ(expectedDraws.next(), generator.next());
}

INSTANTIATE_TEST_SUITE_P(Holds, ReplicateDraws,
                         testing::Values(ReplicateCase{"HoldsAlike", false, false},
                                         ReplicateCase{"HoldsThatDiffer", false, true},
                                         ReplicateCase{"VirtualReleaseHoldsAlike", true, false},
                                         ReplicateCase{"VirtualReleaseHoldsThatDiffer", true,
                                                       true}),
                         caseName);

namespace {

// The fixture's curve, counting the times its values are asked for.
class CountingCurve : public NonParametricSurvivalFunction {
public:
    explicit CountingCurve(const NonParametricSurvivalFunction& curve)
        : NonParametricSurvivalFunction(curve)
    {
    }
    void values(const double* t, double* s, int count) const override
    {
        evaluated += count;
        NonParametricSurvivalFunction::values(t, s, count);
    }
    mutable long evaluated = 0;
};

class ReplicateEvaluations : public CorrectionTest {};

} // namespace

// A fish's time to the virtual release is the same at every site: a replicate evaluates each
// distinct held time to it once for all of a bin's cells, not once per cell that drew it.
TEST_F(ReplicateEvaluations, TimesToTheVirtualReleaseAreEvaluatedOncePerBin)
{
    loadCorrectionStudy(QStringLiteral("single"), 0, true);
    runCorrection();
    correction->prepareReplicates();
    CountingCurve curve(
        dynamic_cast<const NonParametricSurvivalFunction&>(*functions.value(curveDataset)));
    SurvivalMemo memo(curve);
    TagLifeCorrection::CellMap factors = correction->estimates();
    zor::RandomGenerator generator(7);
    correction->replicates().replicateFactors(0, memo, generator, factors);

    // The positions the replicate drew, replayed: those of distinct travel times per cell, and
    // the distinct held times to the virtual release per bin and per cell.
    zor::RandomGenerator draws(7);
    long travelPositions = 0;
    long virtualPerCell = 0;
    std::map<int, std::set<double>> virtualPerBin;
    for (const auto& entry : correction->estimates()) {
        const CorrectionCell& cell = entry.first;
        const CellDraws from = drawsOf(*correction, *environment, cell);
        if (from.drawsNothing())
            continue;
        const int fish = from.holds.size();
        std::vector<std::uint32_t> at;
        zor::resampleIndexes(from.travel.size(), at, fish, draws);
        travelPositions += static_cast<long>(std::set<std::uint32_t>(at.begin(), at.end()).size());
        if (!from.toVirtual)
            continue;
        zor::resampleIndexes(from.virtualTimes.size(), at, fish, draws);
        std::set<double> drawn;
        for (std::uint32_t i : at)
            drawn.insert(from.virtualTimes[static_cast<int>(i)] + from.holds.constFirst());
        virtualPerCell += static_cast<long>(drawn.size());
        virtualPerBin[cell.bin].insert(drawn.begin(), drawn.end());
    }
    long virtualPerBinCount = 0;
    for (const auto& entry : virtualPerBin)
        virtualPerBinCount += static_cast<long>(entry.second.size());
    ASSERT_LT(virtualPerBinCount, virtualPerCell);
    EXPECT_LE(curve.evaluated, travelPositions + virtualPerBinCount);
}
