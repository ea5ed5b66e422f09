/*
 * Checks the order, the end and the restart of the histories that CaptureHistoryIterator steps
 * through, with sequence() walking an iterator until its codes are empty and returning the
 * histories as text.
 */
#include "numerics/statistics/CaptureHistoryIterator.h"
#include "numerics/statistics/HistoryCode.h"

#include <gtest/gtest.h>

#include <QStringList>

using zor::CaptureHistoryIterator;

namespace {

QStringList sequence(CaptureHistoryIterator& it)
{
    QStringList histories;
    // The guard stops an iterator whose codes never become empty after 1000 steps, so the test
    // fails on the comparison instead of looping forever.
    for (int guard = 0; !it.codes.isEmpty() && guard < 1000; ++guard) {
        histories << zor::historyToString(it.codes, true);
        it.next();
    }
    return histories;
}

} // namespace

TEST(CaptureHistoryIteratorTest, EnumeratesEveryHistoryInOrder)
{
    CaptureHistoryIterator it(2, 0);
    // Only zeros follow a 2 and the last position never holds one, so neither "1 2 1" nor "1 0 2"
    // is expected.
    EXPECT_EQ(sequence(it), QStringList({"1 0 0", "1 0 1", "1 1 0", "1 1 1", "1 2 0"}));
    it.next(); // stays ended
    EXPECT_TRUE(it.codes.isEmpty());

    CaptureHistoryIterator longer(3, 0);
    EXPECT_EQ(sequence(longer),
              QStringList({"1 0 0 0", "1 0 0 1", "1 0 1 0", "1 0 1 1", "1 0 2 0", "1 1 0 0",
                           "1 1 0 1", "1 1 1 0", "1 1 1 1", "1 1 2 0", "1 2 0 0"}));
}

TEST(CaptureHistoryIteratorTest, PositionsBeforeTheReleaseStayZero)
{
    CaptureHistoryIterator it(3, 1);
    EXPECT_EQ(sequence(it), QStringList({"0 1 0 0", "0 1 0 1", "0 1 1 0", "0 1 1 1", "0 1 2 0"}));
}

TEST(CaptureHistoryIteratorTest, ReleaseAtTheLastOccasionGivesOneHistory)
{
    CaptureHistoryIterator it(2, 2);
    EXPECT_EQ(sequence(it), QStringList({"0 0 1"}));
}

TEST(CaptureHistoryIteratorTest, ResetStartsTheSequenceAgain)
{
    CaptureHistoryIterator it(2, 0);
    for (int i = 0; i < 4; ++i)
        it.next();
    // Four steps from "1 0 0" reach the last history, so the first reset comes before the end and
    // the second after it.
    EXPECT_EQ(zor::historyToString(it.codes, true), QStringLiteral("1 2 0"));
    it.reset();
    EXPECT_EQ(sequence(it).size(), 5);
    it.reset();
    EXPECT_EQ(sequence(it).size(), 5);
}
