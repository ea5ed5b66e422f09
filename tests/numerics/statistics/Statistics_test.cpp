/*
 * Feeds weighted histories to accumulate and compares the counts of each group and occasion with
 * values worked out by hand. A history holds one code per position, and its weight is how often it
 * occurred. Later positions decide whether an earlier code was followed by a detection, so every
 * expected count depends on the whole history.
 */
#include "numerics/statistics/HistoryCode.h"
#include "tests/numerics/statistics/StatisticsTestUtil.h"

#include <gtest/gtest.h>

using testutil::HistoryStatistics;

namespace {

// For occasion j: R counts code 1 at position j, r those of them with a later non-zero code, m a
// non-zero code at j > 0, and z a 0 followed by a non-zero code. {1, 0, 1} with weight 3 gives R =
// r = 3 at 0 and z = 3 at 1.
struct Counts {
    int R, r, m, z;
};

void expectCounts(const zor::StatisticsI& s, int g, int j, Counts expected)
{
    SCOPED_TRACE(testing::Message() << "group " << g << ", occasion " << j);
    EXPECT_EQ(s.released(g, j), expected.R);
    EXPECT_EQ(s.releasedRedetected(g, j), expected.r);
    EXPECT_EQ(s.redetected(g, j), expected.m);
    EXPECT_EQ(s.missedRedetectedLater(g, j), expected.z);
    EXPECT_EQ(s.releasedNotRedetected(g, j), expected.R - expected.r);
}

} // namespace

TEST(StatisticsTest, SingleHistoriesCountAsDefined)
{
    struct Case {
        QVector<int> history;
        int weight;
        Counts occasion0, occasion1;
    };
    const Case cases[] = {
        {{1, 0, 1}, 3, {3, 3, 0, 0}, {0, 0, 0, 3}},
        {{1, 1, 0}, 1, {1, 1, 0, 0}, {1, 0, 1, 0}},
        {{1, 2, 0}, 1, {1, 1, 0, 0}, {0, 0, 1, 0}},
        {{1, 0, 0}, 1, {1, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 1, 1}, 2, {2, 2, 0, 0}, {2, 2, 2, 0}},
        {{1, 0, 2}, 5, {5, 5, 0, 0}, {0, 0, 0, 5}},
        // No code 1 at all: m at every non-zero position after 0, z before the last detection.
        {{0, 0, 2}, 4, {0, 0, 0, 4}, {0, 0, 0, 4}},
        {{0, 2, 0}, 4, {0, 0, 0, 4}, {0, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(zor::historyToString(c.history, true).toStdString());
        // Three codes but two occasions: the last position has nothing after it and only tells
        // whether earlier ones were followed by a detection.
        HistoryStatistics s(1, 2);
        s.accumulate({0}, {c.history}, {c.weight});
        EXPECT_EQ(s.groupCount(), 1);
        EXPECT_EQ(s.occasionCount(), 2);
        expectCounts(s, 0, 0, c.occasion0);
        expectCounts(s, 0, 1, c.occasion1);
    }
}

TEST(StatisticsTest, AccumulatesWeightedHistoriesPerGroup)
{
    HistoryStatistics s(2, 2);
    s.accumulate({0, 0, 0, 0, 1, 1},
                 {{1, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 2, 0}},
                 {60, 10, 20, 10, 7, 3});
    // All four histories start with 1: 60 + 10 + 20 + 10 = 100; the 10 of {1, 0, 0} are not seen
    // again, which leaves 90.
    expectCounts(s, 0, 0, {100, 90, 0, 0});
    expectCounts(s, 0, 1, {80, 60, 80, 10});
    expectCounts(s, 1, 0, {10, 10, 0, 0});
    // Code 2 is a detection but no release, so {1, 2, 0} adds its 3 to m and not to R.
    expectCounts(s, 1, 1, {7, 7, 10, 0});

    // A second call adds to the counts; resizing discards them.
    s.accumulate({1}, {{1, 0, 1}}, {2});
    expectCounts(s, 1, 0, {12, 12, 0, 0});
    expectCounts(s, 1, 1, {7, 7, 10, 2});
    s.resize(1, 3);
    EXPECT_EQ(s.groupCount(), 1);
    EXPECT_EQ(s.occasionCount(), 3);
    for (int j = 0; j < 3; ++j)
        expectCounts(s, 0, j, {0, 0, 0, 0});
}

TEST(StatisticsTest, CodesBeyondTheCountedOccasionsOnlyLocateDetections)
{
    HistoryStatistics s(1, 2);
    s.accumulate({0}, {{1, 0, 0, 1}}, {1});
    expectCounts(s, 0, 0, {1, 1, 0, 0});
    expectCounts(s, 0, 1, {0, 0, 0, 1});
}

TEST(StatisticsTest, OutOfRangeInputIsIgnoredAndOutOfRangeReadsAreNotAvailable)
{
    HistoryStatistics s(1, 3);
    // Unknown groups are skipped; a short history counts its missing codes as 0.
    s.accumulate({0, 1, -1, 0}, {{1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, {1, 5, 5});
    // The fourth history names a known group but has no weight, and adds nothing.
    expectCounts(s, 0, 0, {1, 1, 0, 0});
    expectCounts(s, 0, 1, {1, 0, 1, 0});
    expectCounts(s, 0, 2, {0, 0, 0, 0});
    EXPECT_EQ(s.released(1, 0), -1);
    EXPECT_EQ(s.releasedRedetected(0, 3), -1);
    EXPECT_EQ(s.redetected(-1, 0), -1);
    EXPECT_EQ(s.missedRedetectedLater(0, -1), -1);
    // Still -1, not the difference of two -1 values, which would look like a count of 0.
    EXPECT_EQ(s.releasedNotRedetected(0, 3), -1);
}

TEST(HistoryCodeTest, WritesCodesSeparatedByBlanks)
{
    EXPECT_EQ(zor::historyToString({1, 0, 2}, true), QStringLiteral("1 0 2"));
    // With false the first code is left out.
    EXPECT_EQ(zor::historyToString({1, 0, 2}, false), QStringLiteral("0 2"));
    EXPECT_EQ(zor::historyToString({1}, false), QString());
    EXPECT_EQ(zor::historyToString({}, true), QString());
}
