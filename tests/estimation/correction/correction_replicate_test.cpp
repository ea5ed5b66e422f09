// The fish's times of a replicate, drawn as the full bootstrap draws them: for every cell, one
// pure travel time (and, with the virtual release, one pure time to it) per fish detected there,
// with that fish's hold added, and the factor the mean of the curve over the sums. The holds of
// a lot are alike when its fish were activated and released together, and differ otherwise.
#include "CorrectionTest.h"

#include "estimation/taglife/SurvivalMemo.h"
#include "numerics/statistics/RandomGenerator.h"
#include "numerics/statistics/Resample.h"
#include "studydb/queries/TravelTimeData.h"

#include <string>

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
    ASSERT_EQ(1, correction->replicateCurveCount());
    const SurvivalFunction& curve = *functions.value(curveDataset);
    SurvivalMemo memo(curve);
    TagLifeCorrection::CellMap factors = correction->estimates();
    zor::RandomGenerator generator(99);
    correction->replicateFactors(0, memo, generator, factors);

    zor::RandomGenerator expectedDraws(99);
    TravelTimeData& times = correction->timeData();
    int drawn = 0;
    for (const auto& [cell, point] : correction->estimates()) {
        SCOPED_TRACE(std::to_string(cell.bin) + " at " + std::to_string(cell.site));
        const bool toVirtual = correction->usesVirtualRelease(cell.bin, cell.site);
        const int release = environment->releaseIdOfBin(cell.bin);
        const QVector<double>& holds = times.holdTimes(cell.bin, cell.site);
        const QVector<double>& travel = times.pureTravelTimes(release, cell.site);
        const QVector<double>& virtualTimes = times.pureTimesToVirtual(release, cell.site);
        if (holds.isEmpty() || travel.isEmpty() || (toVirtual && virtualTimes.isEmpty())) {
            EXPECT_EQ(point, factors.at(cell));
            continue;
        }
        QVector<double> sums;
        zor::resample(travel, sums, holds.size(), expectedDraws);
        QVector<double> virtualSums;
        if (toVirtual)
            zor::resample(virtualTimes, virtualSums, holds.size(), expectedDraws);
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
