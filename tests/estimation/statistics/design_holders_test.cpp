/*
 * Loads small study files and checks how the single, paired and triple release holders sort tags
 * into releases, bins and actual bins. Most tests compare fixed counts of tags and detection
 * histories, and ask for indices past the end as well. The last test loads each study in two file
 * layouts and compares all history maps taken from the holders. A study must be loaded before its
 * holder is built, since the holder is created from the dataset id.
 */
#include "../support/EstimationTest.h"

#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "studydb/settings/StudyType.h"

#include <utility>
#include <vector>

namespace {

using sorel::PairedReleaseStatistics;
using sorel::SingleReleaseStatistics;
using sorel::SorelStatistics;
using sorel::TripleReleaseStatistics;
using DesignHoldersTest = EstimationTest;

using HistoryMap = SorelStatistics::HistoryMap;

// -1 stands for a missing holder, so that it cannot be taken for a release of zero tags and a
// failed check shows a number instead of crashing.
int releasedAtRelease(const SorelStatistics* statistics)
{
    return statistics ? statistics->released(0, 0) : -1;
}

// Gives -1 for a missing holder and also for a history no tag has, which lets a test assert that a
// history is absent.
int historyCount(const SorelStatistics* statistics, const QVector<int>& history)
{
    if (!statistics)
        return -1;
    const auto found = statistics->historyMap().find(history);
    return found == statistics->historyMap().end() ? -1 : found->second;
}

// Adds up the tags over all histories. Unlike the two helpers above, it needs a holder that is not
// null.
int tagCount(const SorelStatistics* statistics)
{
    int tags = 0;
    for (const auto& entry : statistics->historyMap())
        tags += entry.second;
    return tags;
}

// Every history map of a holder, releases first, then bins, then actual bins.
std::vector<HistoryMap> snapshot(const SingleReleaseStatistics& s)
{
    std::vector<HistoryMap> maps;
    for (int i = 0; i < s.releaseCount(); ++i) {
        maps.push_back(s.release(i)->historyMap());
        for (int j = 0; j < s.binCount(i); ++j) {
            maps.push_back(s.bin(i, j)->historyMap());
            // Actual bins can be missing, as in the single design without the virtual release, and
            // are then left out of the list.
            if (s.actualBin(i, j))
                maps.push_back(s.actualBin(i, j)->historyMap());
        }
    }
    return maps;
}

std::vector<HistoryMap> snapshot(const PairedReleaseStatistics& s)
{
    std::vector<HistoryMap> maps;
    // The paired design has exactly two releases, R1 and R2, and no actual bins are gathered for
    // it.
    for (int i = 0; i < 2; ++i) {
        maps.push_back(s.release(i)->historyMap());
        for (int j = 0; j < s.binCount(i); ++j)
            maps.push_back(s.bin(i, j)->historyMap());
    }
    return maps;
}

std::vector<HistoryMap> snapshot(const TripleReleaseStatistics& s)
{
    std::vector<HistoryMap> maps;
    // releaseCount covers the V1 releases alone; R2 and R3 take the two indices after them. With
    // two V1 releases the loop runs over 0 to 3.
    for (int i = 0; i < s.releaseCount() + 2; ++i) {
        maps.push_back(s.release(i)->historyMap());
        for (int j = 0; j < s.binCount(i); ++j) {
            maps.push_back(s.bin(i, j)->historyMap());
            if (s.actualBin(i, j))
                maps.push_back(s.actualBin(i, j)->historyMap());
        }
    }
    return maps;
}

// With the virtual release, Rel1's tags detected with code 1 at Weir form the release, seen at
// Bridge and Mouth; the tag removed at Weir (code 2) is only in the actual bin of lot A.
TEST_F(DesignHoldersTest, SingleDesignWithTheVirtualRelease)
{
    const int dataset =
        loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy, true);
    ASSERT_GT(dataset, 0);
    const SingleReleaseStatistics statistics(dataset, true);
    ASSERT_EQ(1, statistics.releaseCount());
    ASSERT_EQ(2, statistics.binCount(0));
    EXPECT_EQ(2, statistics.release(0)->occasionCount());
    // The 16 tags are the 11 and 5 of the two bins below.
    EXPECT_EQ(16, statistics.released(0, 0));
    EXPECT_EQ(11, statistics.released(0, 1));
    EXPECT_EQ(14, statistics.releasedRedetected(0, 0));
    // 12 tags seen at the second occasion and 2 missed there but seen later make up the 14
    // redetected after release.
    EXPECT_EQ(12, statistics.redetected(0, 1));
    EXPECT_EQ(2, statistics.missedRedetectedLater(0, 1));
    EXPECT_EQ(11, releasedAtRelease(statistics.bin(0, 0)));
    EXPECT_EQ(5, releasedAtRelease(statistics.bin(0, 1)));

    const SorelStatistics* actualA = statistics.actualBin(0, 0);
    ASSERT_NE(nullptr, actualA);
    // The actual bin counts Weir as an occasion too, so it has three where the release has two,
    // and 15 tags where the bin has 11.
    EXPECT_EQ(3, actualA->occasionCount());
    EXPECT_EQ(15, actualA->released(0, 0));
    EXPECT_EQ(1, historyCount(actualA, history("200")));
    EXPECT_EQ(-1, historyCount(statistics.bin(0, 0), history("200")));
    // The histories add up to the 11 released tags, so the removed tag is not in the bin under
    // some other history either.
    EXPECT_EQ(11, tagCount(statistics.bin(0, 0)));

    // Indices past the end are answered, not refused: null for a holder, -1 for a count of tags, 0
    // for a number of bins.
    EXPECT_EQ(nullptr, statistics.release(1));
    EXPECT_EQ(nullptr, statistics.bin(0, 2));
    EXPECT_EQ(-1, statistics.released(1, 0));
    EXPECT_EQ(0, statistics.binCount(1));
}

// Without the virtual release the one release is R1's, over all active sites.
TEST_F(DesignHoldersTest, SingleDesignWithoutTheVirtualRelease)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const SingleReleaseStatistics statistics(dataset, false);
    ASSERT_EQ(1, statistics.releaseCount());
    ASSERT_EQ(2, statistics.binCount(0));
    // Weir is an ordinary occasion here, hence three instead of two, and all 21 tags (15 + 6)
    // count as released.
    EXPECT_EQ(3, statistics.release(0)->occasionCount());
    EXPECT_EQ(21, statistics.released(0, 0));
    EXPECT_EQ(15, releasedAtRelease(statistics.bin(0, 0)));
    EXPECT_EQ(6, releasedAtRelease(statistics.bin(0, 1)));
    // Detected with code 1 at the first and third of three sites.
    EXPECT_EQ(2, historyCount(statistics.bin(0, 0), history("101")));
    EXPECT_EQ(nullptr, statistics.actualBin(0, 0));

    // Removes the links between groups and releases, then builds a second holder on the same
    // dataset. It has to come out empty and still answer queries.
    exec("DELETE FROM groups_releases");
    const SingleReleaseStatistics withoutR1(dataset, false);
    EXPECT_EQ(0, withoutR1.releaseCount());
    EXPECT_EQ(-1, withoutR1.released(0, 0));
}

TEST_F(DesignHoldersTest, PairedDesignHoldsR1ThenR2)
{
    const int dataset = loadStudy(QStringLiteral("paired_per_tag.csv"), sorel::PairedReleaseStudy);
    ASSERT_GT(dataset, 0);
    const PairedReleaseStatistics statistics(dataset);
    EXPECT_EQ(10, releasedAtRelease(statistics.release(0)));
    EXPECT_EQ(9, releasedAtRelease(statistics.release(1)));
    EXPECT_EQ(3, statistics.release(1)->occasionCount());
    // With one bin in each release, the bin must hold the same number of tags as its release.
    ASSERT_EQ(1, statistics.binCount(0));
    ASSERT_EQ(1, statistics.binCount(1));
    EXPECT_EQ(10, releasedAtRelease(statistics.bin(0, 0)));
    EXPECT_EQ(9, releasedAtRelease(statistics.bin(1, 0)));
    EXPECT_EQ(nullptr, statistics.release(2));
    EXPECT_EQ(0, statistics.binCount(2));
}

// Two V1 releases (RelA with bins a and b, RelB with c), then R2 = RelC and R3 = RelD, which are
// counted from the third site on; RelD's tag detected at the Dam does not enter V1.
TEST_F(DesignHoldersTest, TripleDesignIndexesV1ReleasesThenR2AndR3)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), sorel::TripleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const TripleReleaseStatistics statistics(dataset);
    ASSERT_EQ(2, statistics.releaseCount());

    // One row for each release index. R2 and R3 have two occasions against three for V1, and the
    // 13 tags of the first release are the 7 and 6 of its bins.
    const struct {
        int release;
        int occasions;
        int released;
        int bins;
    } releases[] = {{0, 3, 13, 2}, {1, 3, 5, 1}, {2, 2, 8, 1}, {3, 2, 7, 1}};
    for (const auto& c : releases) {
        SCOPED_TRACE(c.release);
        EXPECT_EQ(c.occasions, statistics.occasionCount(c.release));
        EXPECT_EQ(c.released, statistics.released(c.release, 0));
        EXPECT_EQ(c.bins, statistics.binCount(c.release));
        EXPECT_EQ(c.occasions, statistics.binOccasionCount(c.release, 0));
    }
    // Valid indices end at 3, two V1 releases plus R2 and R3; a negative index is answered with
    // null as well.
    EXPECT_EQ(nullptr, statistics.release(4));
    EXPECT_EQ(nullptr, statistics.release(-1));
    EXPECT_EQ(-1, statistics.occasionCount(4));
    EXPECT_EQ(0, statistics.binCount(4));

    // Bins in name order: a, then b.
    EXPECT_EQ(7, releasedAtRelease(statistics.bin(0, 0)));
    EXPECT_EQ(6, releasedAtRelease(statistics.bin(0, 1)));
    EXPECT_EQ(5, releasedAtRelease(statistics.bin(1, 0)));
    EXPECT_EQ(8, releasedAtRelease(statistics.bin(2, 0)));
    EXPECT_EQ(7, releasedAtRelease(statistics.bin(3, 0)));
    EXPECT_EQ(nullptr, statistics.bin(0, 2));

    // Actual bins: every active tag of the V1 bins over all four sites.
    ASSERT_NE(nullptr, statistics.actualBin(0, 1));
    // Four occasions, one more than the V1 bin has, because the first site is included.
    EXPECT_EQ(4, statistics.actualBin(0, 1)->occasionCount());
    EXPECT_EQ(7, releasedAtRelease(statistics.actualBin(0, 0)));
    // Bin b has 8 tags here and 6 in V1; the two others are active tags that did not enter the V1
    // release. In bin a both counts are 7.
    EXPECT_EQ(8, releasedAtRelease(statistics.actualBin(0, 1)));
    EXPECT_EQ(1, historyCount(statistics.actualBin(0, 1), history("2000")));
    // R2 has no actual bins.
    EXPECT_EQ(nullptr, statistics.actualBin(2, 0));

    // A detection at the second site is not counted for R3: its history starts at the third.
    EXPECT_EQ(1, historyCount(statistics.release(3), history("00")));
    EXPECT_EQ(2, historyCount(statistics.release(3), history("01")));
    EXPECT_EQ(3, historyCount(statistics.release(3), history("11")));
}

// The rows of one tag need not be adjacent in a one-detection-per-line file.
TEST_F(DesignHoldersTest, BothLayoutsGiveTheSameHistories)
{
    // The studies go through the same comparison; only the type of holder and the way of loading
    // differ.
    for (const char* study : {"single", "paired", "triple"}) {
        SCOPED_TRACE(study);
        std::vector<HistoryMap> maps[2];
        const char* layouts[] = {"_per_tag.csv", "_per_detection.csv"};
        for (int layout = 0; layout < 2; ++layout) {
            const QString file = QString::fromLatin1(study) + QString::fromLatin1(layouts[layout]);
            if (qstrcmp(study, "single") == 0) {
                // Loaded with the virtual release, so that the snapshot includes actual bins.
                const int dataset = loadStudy(file, sorel::SingleReleaseStudy, true);
                ASSERT_GT(dataset, 0);
                // The holder is a temporary, which is fine because snapshot returns copies of the
                // maps.
                maps[layout] = snapshot(SingleReleaseStatistics(dataset, true));
            } else if (qstrcmp(study, "paired") == 0) {
                const int dataset = loadStudy(file, sorel::PairedReleaseStudy);
                ASSERT_GT(dataset, 0);
                maps[layout] = snapshot(PairedReleaseStatistics(dataset));
            } else {
                const int dataset = loadStudy(file, sorel::TripleReleaseStudy);
                ASSERT_GT(dataset, 0);
                maps[layout] = snapshot(TripleReleaseStatistics(dataset));
            }
        }
        // Two empty lists would compare equal, so this rules out a pass without data.
        EXPECT_FALSE(maps[0].empty());
        // The comparison depends on order, so releases and bins must come in the same sequence as
        // well as hold the same counts.
        EXPECT_TRUE(maps[0] == maps[1]);
    }
}

} // namespace
