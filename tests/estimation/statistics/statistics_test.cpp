#include "../support/EstimationTest.h"

#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/SorelSingleStatisticsBin.h"
#include "estimation/statistics/SorelSingleStatisticsRelease.h"
#include "estimation/statistics/StatisticsList.h"
#include "framework/db/SqliteDb.h"
#include "studydb/queries/BinsController.h"
#include "studydb/settings/StudyType.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using sorel::SingleReleaseStatistics;
using sorel::SorelStatistics;
using StatisticsTest = EstimationTest;

using Entry = std::pair<QVector<int>, int>;

std::vector<Entry> entries(const SorelStatistics& statistics)
{
    return std::vector<Entry>(statistics.historyMap().begin(), statistics.historyMap().end());
}

std::vector<Entry> nonZeroEntries(const SorelStatistics& statistics)
{
    std::vector<Entry> found;
    for (const auto& entry : statistics.historyMap()) {
        if (entry.second > 0)
            found.push_back(entry);
    }
    return found;
}

// Bin B of the single study has three distinct histories among its six tags: every possible
// history of three sites is listed, in the order the capture-history report shows them.
TEST_F(StatisticsTest, ThreeSitesListElevenHistoriesInReportOrder)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const sorel::SorelSingleStatisticsBin bin(binId("Rel1", "B"),
                                              {siteId("Weir"), siteId("Bridge"), siteId("Mouth")});
    const std::vector<Entry> expected{{history("111"), 3}, {history("011"), 0}, {history("101"), 0},
                                      {history("001"), 0}, {history("120"), 0}, {history("020"), 0},
                                      {history("110"), 0}, {history("010"), 1}, {history("200"), 0},
                                      {history("100"), 2}, {history("000"), 0}};
    EXPECT_EQ(expected, entries(bin));
    EXPECT_EQ(11, bin.historyCount());
    EXPECT_EQ(6, bin.released(0, 0));
}

// Counts of the whole release Rel1 worked out from the fixture's 21 histories. The file with one
// detection per line lists each tag's detections far apart; without the detection indexes (as
// in a study database made before they existed) the rows come back in file order.
TEST_F(StatisticsTest, ReleaseCountsOfBothLayoutsMatchTheHistories)
{
    for (const char* file : {"single_per_tag.csv", "single_per_detection.csv"}) {
        SCOPED_TRACE(file);
        const int dataset = loadStudy(QString::fromLatin1(file), sorel::SingleReleaseStudy);
        ASSERT_GT(dataset, 0);
        dropDetectionIndexes();
        const sorel::SorelSingleStatisticsRelease release(
            releaseId("Rel1"), {siteId("Weir"), siteId("Bridge"), siteId("Mouth")});
        const std::vector<Entry> expected{
            {history("111"), 8}, {history("011"), 1}, {history("101"), 2},
            {history("120"), 1}, {history("110"), 3}, {history("010"), 1},
            {history("200"), 1}, {history("100"), 2}, {history("000"), 2}};
        EXPECT_EQ(expected, nonZeroEntries(release));
        EXPECT_EQ(11, release.historyCount());
        const int R[] = {21, 16, 13}, r[] = {19, 14, 9}, m[] = {0, 17, 14}, z[] = {0, 2, 2};
        ASSERT_EQ(3, release.occasionCount());
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(R[j], release.released(0, j)) << j;
            EXPECT_EQ(r[j], release.releasedRedetected(0, j)) << j;
            EXPECT_EQ(m[j], release.redetected(0, j)) << j;
            EXPECT_EQ(z[j], release.missedRedetectedLater(0, j)) << j;
        }
    }
}

// A site list in another order numbers the occasions by that list, and a site left out of it
// drops out of the histories.
TEST_F(StatisticsTest, OccasionsFollowTheGivenSiteList)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const sorel::SorelSingleStatisticsBin bin(binId("Rel1", "B"),
                                              {siteId("Mouth"), siteId("Weir")});
    const std::vector<Entry> expected{{history("11"), 3}, {history("01"), 2}, {history("00"), 1}};
    EXPECT_EQ(expected, nonZeroEntries(bin));
    EXPECT_EQ(5, bin.historyCount());
}

// Fewer than seven sites list every possible history; seven list only those that occur. The
// fixture's tag seen only at the seventh site has no history while that site is inactive, and
// its tag removed at the third site adds 1 1 1 2, which no seeded history ends with, while
// three sites are active.
TEST_F(StatisticsTest, SeededHistoriesDependOnTheNumberOfSites)
{
    const int dataset =
        loadStudy(QStringLiteral("seven_sites_per_detection.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const struct {
        int sites;
        int histories;
        int tags;
    } cases[] = {{1, 2, 5}, {2, 5, 5}, {3, 12, 5}, {4, 23, 5}, {5, 47, 5}, {6, 95, 5}, {7, 5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sites);
        setFirstSitesActive(dataset, c.sites);
        const SingleReleaseStatistics statistics(dataset, false);
        ASSERT_EQ(1, statistics.releaseCount());
        EXPECT_EQ(c.histories, statistics.release(0)->historyCount());
        EXPECT_EQ(c.tags, statistics.released(0, 0));
        EXPECT_EQ(c.sites, statistics.release(0)->occasionCount());
    }
    const SingleReleaseStatistics statistics(dataset, false);
    const std::vector<Entry> expected{{history("1111111"), 2},
                                      {history("0110011"), 1},
                                      {history("1010101"), 1},
                                      {history("0000001"), 1},
                                      {history("1120000"), 1}};
    EXPECT_EQ(expected, entries(*statistics.release(0)));
}

TEST_F(StatisticsTest, TagsWithoutDetectionRowsLeaveOnlySeededHistories)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    exec("UPDATE tags SET active = 0");
    const SingleReleaseStatistics statistics(dataset, false);
    const SorelStatistics* release = statistics.release(0);
    ASSERT_NE(nullptr, release);
    EXPECT_EQ(11, release->historyCount());
    EXPECT_TRUE(nonZeroEntries(*release).empty());
    for (int j = 0; j < release->occasionCount(); ++j) {
        EXPECT_EQ(0, release->released(0, j));
        EXPECT_EQ(0, release->redetected(0, j));
    }
}

// One read of the dataset's detections gives the release and each of its bins exactly what a read
// per release and per bin gives: every listed history and every count.
TEST_F(StatisticsTest, OneReadPerDatasetEqualsAReadPerObject)
{
    for (const char* file : {"single_per_tag.csv", "single_per_detection.csv"}) {
        SCOPED_TRACE(file);
        const int dataset = loadStudy(QString::fromLatin1(file), sorel::SingleReleaseStudy);
        ASSERT_GT(dataset, 0);
        const QVector<int> sites{siteId("Weir"), siteId("Bridge"), siteId("Mouth")};
        const auto expectEqual = [](const SorelStatistics& a, const SorelStatistics& b) {
            EXPECT_EQ(entries(a), entries(b));
            ASSERT_EQ(a.occasionCount(), b.occasionCount());
            for (int j = 0; j < a.occasionCount(); ++j) {
                EXPECT_EQ(a.released(0, j), b.released(0, j)) << j;
                EXPECT_EQ(a.releasedRedetected(0, j), b.releasedRedetected(0, j)) << j;
                EXPECT_EQ(a.redetected(0, j), b.redetected(0, j)) << j;
                EXPECT_EQ(a.missedRedetectedLater(0, j), b.missedRedetectedLater(0, j)) << j;
            }
        };
        const sorel::DatasetHistories histories(dataset);
        const sorel::SorelSingleStatisticsRelease shared(releaseId("Rel1"), sites, histories);
        expectEqual(sorel::SorelSingleStatisticsRelease(releaseId("Rel1"), sites), shared);
        const sorel::StatisticsList bins =
            sorel::singleBinStatistics(releaseId("Rel1"), sites, histories);
        const QVector<int> binIds = BinsController().binIds(releaseId("Rel1"));
        ASSERT_GT(binIds.size(), 1);
        ASSERT_EQ(static_cast<std::size_t>(binIds.size()), bins.size());
        for (int b = 0; b < binIds.size(); ++b) {
            SCOPED_TRACE(b);
            expectEqual(sorel::SorelSingleStatisticsBin(binIds[b], sites),
                        *bins[static_cast<std::size_t>(b)]);
        }
    }
}

// A load replaces the study's detections, but a study database may hold another dataset's rows
// among a dataset's own: the release and every bin read as they did without them.
TEST_F(StatisticsTest, AnotherDatasetsRowsAmongTheDetectionsAreSkipped)
{
    const int dataset =
        loadStudy(QStringLiteral("single_per_detection.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const auto read = [&] {
        const sorel::DatasetHistories histories(dataset);
        const sorel::SorelSingleStatisticsRelease statistics(releaseId("Rel1"), histories.siteIds(),
                                                             histories);
        const sorel::StatisticsList bins =
            sorel::singleBinStatistics(releaseId("Rel1"), histories.siteIds(), histories);
        std::vector<std::vector<Entry>> maps{entries(statistics)};
        for (const auto& bin : bins)
            maps.push_back(entries(*bin));
        return maps;
    };
    const auto alone = read();
    ASSERT_GT(alone.size(), 2u);

    // The dataset's rows move to even ids; a copy of each, of another dataset and its own tags,
    // sits at the odd id before it.
    exec("INSERT INTO datasets (name) VALUES ('other')");
    const int other = db()->scalar("SELECT max(id) FROM datasets").toInt();
    exec("UPDATE dets SET id = -id");
    exec("UPDATE dets SET id = -2 * id");
    exec("INSERT INTO dets (id, dataset_id, tag_id, site_id, hist) SELECT id - 1, " +
         std::to_string(other) + ", tag_id + 1000000, site_id, '2' FROM dets");
    EXPECT_EQ(alone, read());
}

// A read of the tags or of the detections that fails part way builds no histories: the database's
// text comes out as the error, never the histories of the rows read before it.
TEST_F(StatisticsTest, AReadThatFailsPartWayBuildsNoHistories)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const std::pair<const char*, const char*> columns[] = {{"tags", "bin_id"}, {"dets", "hist"}};
    for (const auto& [table, column] : columns) {
        SCOPED_TRACE(table);
        failReadsAtFourthRow(table, column);
        try {
            const sorel::DatasetHistories histories(dataset);
            ADD_FAILURE() << "histories of part of the " << table;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("integer overflow", e.what());
        }
        restoreTable(table);
    }
    EXPECT_NO_THROW(sorel::DatasetHistories{dataset});
}

} // namespace
