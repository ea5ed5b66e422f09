/*
 * Checks the table that maps each lot of a dataset to at most one tag-life dataset, with a row per
 * lot and, after the lot name, a column per tag-life dataset. The constructor leaves the check map
 * empty, so the tests that need the stored pairs call setDatasetId before they read or click.
 */
#include "../support/PanelModelTest.h"

#include "panels/models/TagLifeGroupMappingModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace {

// L1 is paired with T2 and L2 with T1, crosswise, so that a mix-up of row and column order shows
// up; L3 stays unmapped.
class TagLifeMappingTest : public PanelModelTest {
protected:
    void SetUp() override
    {
        PanelModelTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        t1 = addTagLifeDataset(QStringLiteral("T1"));
        t2 = addTagLifeDataset(QStringLiteral("T2"));
        l1 = addLot(dataset, QStringLiteral("L1"), t2);
        l2 = addLot(dataset, QStringLiteral("L2"), t1);
        l3 = addLot(dataset, QStringLiteral("L3"));
    }
    int dataset = 0, t1 = 0, t2 = 0, l1 = 0, l2 = 0, l3 = 0;
};

TEST_F(TagLifeMappingTest, StoredPairsMarkTheirCellsAndUnmappedLotsColumnZero)
{
    TagLifeGroupMappingModel model(dataset);
    EXPECT_TRUE(model.checkMap().empty());
    model.setDatasetId(dataset);
    EXPECT_EQ(headers(model, Qt::Horizontal), (QStringList{"Lot", "T1", "T2"}));
    EXPECT_EQ(headers(model, Qt::Vertical), (QStringList{"", "", ""}));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("L2"));
    // Column 0 holds the lot, so T1 is column 1 and T2 column 2: L1 with T2 is cell {0, 2}.
    EXPECT_EQ(checkedCells(model), (Cells{{0, 2}, {1, 1}}));
    EXPECT_TRUE(model.isChecked(2, 0)); // L3 has no tag-life dataset: no box shows it
    EXPECT_EQ(cellsWithBoxes(model).count({2, 0}), 0u);
    // L3 yields no pair, although its column-zero cell is marked.
    EXPECT_EQ(model.selectedPairs(),
              (QVector<TagLifeGroupMappingModel::LotTagLife>{{l1, t2}, {l2, t1}}));
    EXPECT_FALSE(model.isModified()); // setDatasetId stored what it loaded
}

struct MappingClick {
    std::pair<int, int> cell;
    Cells checked;
    bool lot3InColumnZero;
};

TEST_F(TagLifeMappingTest, ClickGivesALotExactlyOneDataset)
{
    TagLifeGroupMappingModel model(dataset);
    model.setDatasetId(dataset);
    // The first click moves L1 from T2 to T1, which L2 may share. Repeating it changes nothing:
    // clicking a ticked box doesn't unmap the lot. The third click gives L3 a dataset and so
    // clears its mark in column zero.
    const std::vector<MappingClick> clicks{
        {{0, 1}, {{0, 1}, {1, 1}}, true},
        {{0, 1}, {{0, 1}, {1, 1}}, true},
        {{2, 2}, {{0, 1}, {1, 1}, {2, 2}}, false},
    };
    for (const MappingClick& c : clicks) {
        click(model, c.cell.first, c.cell.second);
        EXPECT_EQ(checkedCells(model), c.checked);
        EXPECT_EQ(model.isChecked(2, 0), c.lot3InColumnZero);
    }
    EXPECT_TRUE(model.isModified());
    model.revert();
    EXPECT_EQ(checkedCells(model), (Cells{{0, 2}, {1, 1}}));
}

TEST_F(PanelModelTest, TagLifeMappingWithoutDatasetsHasOnlyTheLotColumn)
{
    const int dataset = addDataset(QStringLiteral("d"));
    addLot(dataset, QStringLiteral("L1"));
    TagLifeGroupMappingModel model(dataset);
    // Neither side of this pair is in the table; the map stays empty instead of gaining a cell for
    // it.
    model.setSelectedPairs({{999, 1}});
    EXPECT_TRUE(model.checkMap().empty());
    EXPECT_EQ(headers(model, Qt::Horizontal), QStringList{"Lot"});
    EXPECT_TRUE(cellsWithBoxes(model).empty());
}

} // namespace
