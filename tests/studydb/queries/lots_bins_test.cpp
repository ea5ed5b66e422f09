/*
 * Checks the mapping of lots and bins to tag-life datasets: reading it, filling in defaults,
 * clearing it and copying it from lots to bins by name. A lot belongs to a dataset directly, a bin
 * through its release, so the bin queries have to go through the releases to stay within one
 * dataset. LotsController and BinsController each handle their own side, and
 * TagLifeDatasetsController changes both in one call. The tests share the rows made in SetUp, and
 * an unmapped lot or bin reads as 0.
 */
#include "../support/StudyDbTest.h"

#include "studydb/queries/BinsController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"

#include <algorithm>

namespace {

using Pairs = QVector<QPair<int, int>>;

class LotsBinsTest : public StudyDbTest {
protected:
    void SetUp() override
    {
        // The base class goes first, since the inserts below need its database.
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        release1 = addRelease(dataset, QStringLiteral("r1"));
        release2 = addRelease(dataset, QStringLiteral("r2"));
        // B is inserted before A, so id order and name order differ and a test can tell which one
        // a query uses. Only the lot and the bin named A start with a mapping, 7.
        lotB = addLot(dataset, QStringLiteral("B"));
        lotA = addLot(dataset, QStringLiteral("A"), 7);
        binB1 = addBin(release1, QStringLiteral("B"));
        binA1 = addBin(release1, QStringLiteral("A"), 7);
        binB2 = addBin(release2, QStringLiteral("B"));
        // A second dataset with an unmapped bin shows whether a change leaks out of the first one.
        otherDataset = addDataset(QStringLiteral("other"));
        otherBin = addBin(addRelease(otherDataset, QStringLiteral("x")), QStringLiteral("C"));
    }

    int tagLifeOfBin(int bin)
    {
        // A missing mapping also becomes 0 here, so the tests cannot tell it from a stored 0.
        return scalar("SELECT tag_life_dataset_id FROM bins WHERE id = " + std::to_string(bin))
            .toInt();
    }

    int dataset = 0, release1 = 0, release2 = 0, lotA = 0, lotB = 0;
    int binA1 = 0, binB1 = 0, binB2 = 0, otherDataset = 0, otherBin = 0;
    LotsController lots;
    BinsController bins;
};

TEST_F(LotsBinsTest, LotsByNameAndById)
{
    // The id list follows the names, A before B, while the map below is keyed by id, which puts B
    // first.
    EXPECT_EQ(QVector<int>({lotA, lotB}), lots.lotIds(dataset));
    EXPECT_EQ(QList<int>({lotB, lotA}), lots.lotNames(dataset).keys());
    EXPECT_EQ(7, lots.tagLifeDatasetId(lotA));
    EXPECT_EQ(0, lots.tagLifeDatasetId(lotB));
    // An unknown lot answers like an unmapped one.
    EXPECT_EQ(0, lots.tagLifeDatasetId(999));
    EXPECT_EQ(Pairs({{lotB, 0}, {lotA, 7}}), lots.lotTagLifePairs(dataset));
    EXPECT_TRUE(lots.lotTagLifePairs(999).isEmpty());
}

TEST_F(LotsBinsTest, LotMappingDefaultsTouchOnlyUnmappedLots)
{
    lots.setDefaultTagLifeDataset(dataset, 3);
    // Only the unmapped lot B takes the default 3; lot A keeps its 7.
    EXPECT_EQ(Pairs({{lotB, 3}, {lotA, 7}}), lots.lotTagLifePairs(dataset));
    lots.clearTagLifeDatasets(dataset);
    EXPECT_EQ(Pairs({{lotB, 0}, {lotA, 0}}), lots.lotTagLifePairs(dataset));
    // This call names lots and not a dataset, and it overwrites whatever they had.
    lots.setTagLifeDatasets({{lotA, 5}, {lotB, 6}});
    EXPECT_EQ(Pairs({{lotB, 6}, {lotA, 5}}), lots.lotTagLifePairs(dataset));
}

TEST_F(LotsBinsTest, BinsOfAReleaseByNameAndById)
{
    EXPECT_EQ(QVector<int>({binA1, binB1}), bins.binIds(release1));
    EXPECT_EQ(QList<int>({binB1, binA1}), bins.binNames(release1).keys());
    EXPECT_EQ(release2, bins.releaseIdOfBin(binB2));
    EXPECT_EQ(0, bins.releaseIdOfBin(999));
    EXPECT_EQ(QVector<int>({binA1}), bins.binIdsOfTagLifeDataset(7));
    // Which bin counts as the first is left open; only 0, the answer for no bin, is ruled out.
    EXPECT_NE(0, bins.firstBinId(dataset));
    EXPECT_EQ(0, bins.firstBinId(999));
}

TEST_F(LotsBinsTest, UnmappedBinsReadAsZeroButAreNotCounted)
{
    // Of the three bins only the one named A is mapped, so the count is 1. The id list below adds
    // a single 0 for the two unmapped ones.
    EXPECT_EQ(1, bins.tagLifeDatasetCount(dataset));
    QVector<int> ids = bins.tagLifeDatasetIds(dataset);
    // Sorted because the test does not rely on the order of the ids.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(QVector<int>({0, 7}), ids);
}

TEST_F(LotsBinsTest, SeveralBinsPerRelease)
{
    // One release with two bins is enough, although the second release has just one.
    EXPECT_TRUE(bins.hasSeveralBinsPerRelease(dataset));
    EXPECT_FALSE(bins.hasSeveralBinsPerRelease(otherDataset));
    EXPECT_FALSE(bins.hasSeveralBinsPerRelease(999));
}

TEST_F(LotsBinsTest, BinMappingDefaultsStayWithinTheDataset)
{
    bins.setDefaultTagLifeDataset(dataset, 3);
    EXPECT_EQ(7, tagLifeOfBin(binA1));
    EXPECT_EQ(3, tagLifeOfBin(binB1));
    EXPECT_EQ(3, tagLifeOfBin(binB2));
    EXPECT_EQ(0, tagLifeOfBin(otherBin));
    bins.clearTagLifeDatasets(dataset);
    EXPECT_EQ(0, bins.tagLifeDatasetCount(dataset));
    bins.setDefaultTagLifeDataset(dataset, 4);
    // After the clearing all three bins were unmapped and took 4. The single entry shows that
    // equal ids are merged and that no 0 is left.
    EXPECT_EQ(QVector<int>({4}), bins.tagLifeDatasetIds(dataset));
}

TEST_F(LotsBinsTest, BinsTakeTheTagLifeDatasetOfTheLotOfTheSameName)
{
    // The pairs carry lot ids, and the lot's name leads to the bins: 9 goes to the bins named B in
    // both releases, and 8 replaces the 7 of the bin named A.
    bins.setTagLifeDatasetsByName({{lotB, 9}, {lotA, 8}}, dataset);
    EXPECT_EQ(9, tagLifeOfBin(binB1));
    EXPECT_EQ(9, tagLifeOfBin(binB2));
    EXPECT_EQ(8, tagLifeOfBin(binA1));
}

// The first tag-life dataset goes to the dataset's unmapped lots and bins, or with reassign to
// all of them; without tag-life datasets every mapping of the dataset is removed. The other
// dataset's bin is never touched.
TEST_F(LotsBinsTest, FirstTagLifeDatasetAssignedToTheDataset)
{
    struct Case {
        bool withTagLife;
        bool reassign;
        Pairs lots;
        // The value for binB1 is expected of binB2 too, as both start without a mapping.
        int binA1, binB1;
    };
    const int none = -1; // stands for "the first tag-life dataset" below
    const Case cases[] = {
        {false, false, {{lotB, 0}, {lotA, 0}}, 0, 0},
        {false, true, {{lotB, 0}, {lotA, 0}}, 0, 0},
        {true, false, {{lotB, none}, {lotA, 7}}, 7, none},
        {true, true, {{lotB, none}, {lotA, none}}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "tag life " << c.withTagLife << ", reassign " << c.reassign);
        // The rounds share their rows, so the mappings to 7 and 2 are restored each time. Lot B
        // and the bins named B are not reset: they are unmapped in the third case because the
        // first two cleared them.
        exec("DELETE FROM tag_life_datasets");
        exec("UPDATE lots SET tag_life_dataset_id = 7 WHERE id = " + std::to_string(lotA));
        exec("UPDATE bins SET tag_life_dataset_id = 7 WHERE id = " + std::to_string(binA1));
        exec("UPDATE bins SET tag_life_dataset_id = 2 WHERE id = " + std::to_string(otherBin));
        int first = 0;
        if (c.withTagLife) {
            first = addTagLifeDataset(QStringLiteral("t1"));
            // With two datasets present the code has to pick one, and the smaller id is expected.
            addTagLifeDataset(QStringLiteral("t2"));
        }
        // The id exists only once the row is inserted, so the marker is replaced here; a value
        // such as 7 passes unchanged.
        const auto expected = [first, none](int id) { return id == none ? first : id; };
        TagLifeDatasetsController().assignFirstToDataset(dataset, c.reassign);
        Pairs lotsExpected;
        for (const auto& pair : c.lots)
            lotsExpected.append({pair.first, expected(pair.second)});
        EXPECT_EQ(lotsExpected, lots.lotTagLifePairs(dataset));
        EXPECT_EQ(expected(c.binA1), tagLifeOfBin(binA1));
        EXPECT_EQ(expected(c.binB1), tagLifeOfBin(binB1));
        EXPECT_EQ(expected(c.binB1), tagLifeOfBin(binB2));
        EXPECT_EQ(2, tagLifeOfBin(otherBin));
    }
}

} // namespace
