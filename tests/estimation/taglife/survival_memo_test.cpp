#include "estimation/taglife/CellTimeTables.h"
#include "estimation/taglife/SurvivalMemo.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "estimation/taglife/Weibull2ParamSurvivalFunction.h"

#include <gtest/gtest.h>

#include <QVector>

#include <cstdint>
#include <cstring>
#include <vector>

using sorel::CellTimeTables;
using sorel::SurvivalFunction;
using sorel::SurvivalMemo;
using sorel::TimeIndexes;
using sorel::TimeTable;
using sorel::VitalitySurvivalFunction;

namespace {

// The means as the correction's point factors take them: the curve's value at each time in
// turn.
double plainMean(const SurvivalFunction& curve, const std::vector<double>& times)
{
    double sum = 0.0;
    for (double t : times)
        sum += curve.value(t);
    return sum / static_cast<double>(times.size());
}

double plainRatio(const SurvivalFunction& curve, const std::vector<double>& times,
                  const std::vector<double>& toVirtual)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < times.size(); ++i)
        sum += curve.value(times[i]) / curve.value(toVirtual[i]);
    return sum / static_cast<double>(times.size());
}

// size distinct times from first, 0.125 days apart.
TimeTable table(double first, int size)
{
    TimeTable t;
    for (int i = 0; i < size; ++i)
        t.times.push_back(first + 0.125 * i);
    return t;
}

// count positions in a table of size times, repeating and out of order.
std::vector<std::uint32_t> positions(int count, int size, int step)
{
    std::vector<std::uint32_t> at;
    for (int i = 0; i < count; ++i)
        at.push_back(static_cast<std::uint32_t>(i * step % size));
    return at;
}

// Equal to the bit (a NaN of an empty tail included).
::testing::AssertionResult sameBits(double expected, double actual)
{
    if (std::memcmp(&expected, &actual, sizeof expected) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << expected << " != " << actual;
}

std::vector<double> timesAt(const TimeTable& t, const std::vector<std::uint32_t>& at)
{
    std::vector<double> times;
    for (std::uint32_t i : at)
        times.push_back(t.times[i]);
    return times;
}

} // namespace

// Every mean is the one the curve's own values give, to the bit, whether the times come as
// positions (repeated, out of order, more than one batch, in tables that take turns beyond the
// two the memo keeps), as whole tables or one by one, after a refit (clear) and for another
// curve (rebind).
TEST(SurvivalMemo, MeansAreTheCurvesOwnToTheBit)
{
    VitalitySurvivalFunction curve(0);
    curve.setParameters(0.03, 0.03, 0.005, 0.25);
    SurvivalMemo memo(curve);
    const TimeTable tables[] = {table(1.0, 700), table(3.0, 50), table(0.5, 1300)};
    const std::vector<std::uint32_t> at[] = {positions(3000, 700, 37), positions(90, 50, 7),
                                             positions(1300, 1300, 1)};

    const auto expectAll = [&](const SurvivalFunction& function) {
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < 3; ++k) {
                SCOPED_TRACE(k);
                const TimeIndexes indexes{&tables[k], at[k].data(), static_cast<int>(at[k].size())};
                const std::vector<double> times = timesAt(tables[k], at[k]);
                ASSERT_TRUE(sameBits(plainMean(function, times), memo.mean(indexes)));
                ASSERT_TRUE(sameBits(plainMean(function, times),
                                     memo.mean(times.data(), static_cast<int>(times.size()))));
                // Parallel times to the virtual release from another table, and from the same.
                const int other = (k + 1) % 3;
                std::vector<std::uint32_t> virtualAt;
                for (std::size_t i = 0; i < at[k].size(); ++i)
                    virtualAt.push_back(at[other][i % at[other].size()]);
                const std::vector<double> toVirtual = timesAt(tables[other], virtualAt);
                ASSERT_TRUE(
                    sameBits(plainRatio(function, times, toVirtual),
                             memo.meanRatio(indexes, {&tables[other], virtualAt.data(),
                                                      static_cast<int>(virtualAt.size())})));
                ASSERT_TRUE(sameBits(plainRatio(function, times, toVirtual),
                                     memo.meanRatio(times.data(), toVirtual.data(),
                                                    static_cast<int>(times.size()))));
                ASSERT_TRUE(
                    sameBits(plainRatio(function, times, times), memo.meanRatio(indexes, indexes)));
                // Whole tables at once, after their times were looked up one by one and before.
                ASSERT_TRUE(sameBits(plainMean(function, times), memo.meanOverTable(indexes)));
                ASSERT_TRUE(sameBits(
                    plainRatio(function, times, toVirtual),
                    memo.meanRatioOverTables(indexes, {&tables[other], virtualAt.data(),
                                                       static_cast<int>(virtualAt.size())})));
                ASSERT_TRUE(sameBits(plainMean(function, times), memo.mean(indexes)));
            }
        }
    };
    expectAll(curve);
    curve.setParameters(0.05, 0.02, 0.001, 0.1);
    memo.clear();
    expectAll(curve);
    sorel::Weibull2ParamSurvivalFunction weibull(0);
    weibull.fitAndStore(QVector<double>{12.5, 20.0, 23.25, 30.0, 31.5, 40.0, 44.0, 52.75});
    memo.rebind(weibull);
    expectAll(weibull);
}

// A cell's factor from the tables is the mean over its own times, in their order; the cells of
// a bin share the table of times to the virtual release, others keep theirs.
TEST(CellTimeTables, FactorsAreTheMeansOverEachCellsTimes)
{
    VitalitySurvivalFunction curve(0);
    curve.setParameters(0.03, 0.03, 0.005, 0.25);
    const QVector<double> first = {4.0, 2.5, 4.0, 9.125, 2.5, 6.0};
    const QVector<double> second = {11.0, 7.5, 13.25, 7.5};
    const QVector<double> firstToVirtual = {1.5, 1.0, 1.5, 2.0, 1.0, 1.25};
    const QVector<double> secondToVirtual = {1.5, 1.0, 3.0, 1.0};
    const CellTimeTables tables({{1, first, {}},
                                 {2, first, firstToVirtual},
                                 {2, second, secondToVirtual},
                                 {3, second, {1.0, 1.0, 2.5, 1.0}}});
    ASSERT_EQ(4, tables.size());
    const auto vector = [](const QVector<double>& v) {
        return std::vector<double>(v.begin(), v.end());
    };
    SurvivalMemo memo(curve);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(plainMean(curve, vector(first)), tables.factor(0, memo));
        EXPECT_EQ(plainRatio(curve, vector(first), vector(firstToVirtual)), tables.factor(1, memo));
        EXPECT_EQ(plainRatio(curve, vector(second), vector(secondToVirtual)),
                  tables.factor(2, memo));
        EXPECT_EQ(plainRatio(curve, vector(second), {1.0, 1.0, 2.5, 1.0}), tables.factor(3, memo));
        memo.clear();
    }
}
