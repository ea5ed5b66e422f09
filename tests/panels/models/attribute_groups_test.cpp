/*
 * Checks the model that lets a user choose groups of one attribute at a time while it keeps one
 * check map for all attributes of a dataset. A view row is a group of the shown attribute; a grid
 * row numbers the groups of all attributes, and the check map uses grid rows, so switching
 * attributes loses no choice. Pool-all models add a "Pool All" row per attribute. The fixture
 * inserts attributes and groups out of order, so sorting shows in the results.
 */
#include "../../studydb/support/StudyDbTest.h"

#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QFont>
#include <QSignalSpy>

#include <ostream>

namespace {

// Attributes 4 (groups b, a) and 7 (groups z, x, y), inserted out of name order; tags: a 2,
// b 1, y 3.
class AttributeGroupsTest : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        const int bin = addBin(addRelease(dataset, QStringLiteral("r")), QStringLiteral("L"));
        // The ids are given explicitly and 7 goes in before 4, so a list in insertion order would
        // differ from one in id order.
        insert("INSERT INTO attributes (id, dataset_id, name) VALUES (7, ?, 'size')", {dataset});
        insert("INSERT INTO attributes (id, dataset_id, name) VALUES (4, ?, 'origin')", {dataset});
        // Attribute id and number of tags for the group at the same position in names; the two
        // lists must stay in step.
        const QVector<std::pair<int, int>> groups{{4, 1}, {4, 2}, {7, 0}, {7, 0}, {7, 3}};
        const QStringList names{"b", "a", "z", "x", "y"};
        int tag = 0;
        for (int g = 0; g < names.size(); ++g) {
            const int id = insert("INSERT INTO attribute_groups (attribute_id, name, selected) "
                                  "VALUES (?, ?, 1)",
                                  {groups[g].first, names[g]});
            // The database assigns the group ids, so the tests look them up by name.
            groupIds[names[g]] = id;
            for (int t = 0; t < groups[g].second; ++t)
                insert("INSERT INTO attributes_groups_tags (tag_code, attribute_group_id, tag_id) "
                       "VALUES ('', ?, ?)",
                       {id, addTag(dataset, bin, QStringLiteral("T%1").arg(++tag))});
        }
        // Clears choices left by an earlier test: -1 selects no attribute, and without stored
        // groups a new model starts with everything marked.
        SorelSettings::instance()->setValue(sorel::SelectedAttributeKey, -1);
        SorelSettings::instance()->remove(sorel::SelectedAttributeGroupsKey);
        SorelSettings::instance()->remove(sorel::SelectedMultiRunAttributeGroupsKey);
    }

    // Display texts of column c from top to bottom: 0 is the name, 1 the tag count.
    static QStringList column(const QAbstractItemModel& model, int c)
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.data(model.index(r, c)).toString();
        return texts;
    }

    int dataset = 0;
    QMap<QString, int> groupIds;
};

TEST_F(AttributeGroupsTest, AttributesListInIdOrder)
{
    sorel::AttributesController attributes(dataset);
    EXPECT_EQ(attributes.rowCount(), 2);
    EXPECT_EQ(column(attributes, 0), (QStringList{"origin", "size"}));
    EXPECT_EQ(attributes.idAt(0), 4);
    EXPECT_EQ(attributes.idAt(1), 7);
    // Rows outside the list give the id -1, and an unknown id such as 5 below gives the row -1.
    EXPECT_EQ(attributes.idAt(-1), -1);
    EXPECT_EQ(attributes.idAt(2), -1);
    EXPECT_EQ(attributes.rowOf(7), 1);
    EXPECT_EQ(attributes.rowOf(5), -1);
    EXPECT_EQ(attributes.attributeCount(dataset + 1), 0);
    // The stored name stays "origin"; the font alone makes it appear with a capital.
    EXPECT_EQ(attributes.data(attributes.index(0), Qt::FontRole).value<QFont>().capitalization(),
              QFont::Capitalize);
    EXPECT_FALSE(attributes.headerData(0, Qt::Horizontal).isValid());
}

// One model setup with the names, counts and grid rows its view should list, in view order.
struct RowCase {
    bool poolAll;
    int attribute;
    QStringList names;
    QStringList counts;
    QVector<int> gridRows;
};

// GoogleTest finds this overload by argument type and uses it to describe a failing case.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << (c.poolAll ? "pool-all" : "single-run") << ", attribute " << c.attribute;
}

class AttributeGroupRows : public AttributeGroupsTest,
                           public ::testing::WithParamInterface<RowCase> {};

// Grid rows follow attribute id, then group name: a 0, b 1, x 2, y 3, z 4. The Pool All rows come
// after all groups, 5 for attribute 4 and 6 for attribute 7, so view row 2 of a pool-all model on
// attribute 4 is grid row 5.
TEST_P(AttributeGroupRows, ViewRowsMapToGridRowsOfAllAttributes)
{
    const RowCase c = GetParam();
    SorelSettings::instance()->setValue(sorel::SelectedAttributeKey, c.attribute);
    sorel::AttributeGroupSelectionTableModel model(
        dataset, c.poolAll,
        c.poolAll ? sorel::SelectedMultiRunAttributeGroupsKey : sorel::SelectedAttributeGroupsKey);
    EXPECT_EQ(column(model, 0), c.names);
    EXPECT_EQ(column(model, 1), c.counts);
    QVector<int> rows;
    for (int v = 0; v < model.rowCount(); ++v)
        rows << model.globalRow(v);
    EXPECT_EQ(rows, c.gridRows);
    EXPECT_TRUE(model.allSelected());
}

// Attribute -1 falls back to the first attribute by id, 4. The count of Pool All is the sum over
// its groups: 2 + 1 for attribute 4 and 0 + 3 + 0 for attribute 7.
INSTANTIATE_TEST_SUITE_P(
    Models, AttributeGroupRows,
    ::testing::Values(
        RowCase{false, 7, {"x", "y", "z"}, {"0", "3", "0"}, {2, 3, 4}},
        RowCase{false, 4, {"a", "b"}, {"2", "1"}, {0, 1}},
        RowCase{false, -1, {"a", "b"}, {"2", "1"}, {0, 1}},
        RowCase{true, 4, {"a", "b", "Pool All"}, {"2", "1", "3"}, {0, 1, 5}},
        RowCase{true, 7, {"x", "y", "z", "Pool All"}, {"0", "3", "0", "3"}, {2, 3, 4, 6}}));

TEST_F(AttributeGroupsTest, CheckAllCoversEveryAttributeAndIsStored)
{
    sorel::AttributeGroupSelectionTableModel model(dataset, true,
                                                   sorel::SelectedMultiRunAttributeGroupsKey);
    SorelTableModel::CheckMap expected;
    // Five groups and two Pool All rows make grid rows 0 to 6; the check boxes are in column 2.
    for (int row = 0; row <= 6; ++row)
        expected[{row, 2}] = true;
    EXPECT_EQ(model.checkMap(), expected);
    // The fully marked starting state already equals the stored one.
    EXPECT_FALSE(model.isModified());
    // The name column is headed by the shown attribute, here the fallback, 4.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("origin"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toString(), QString());
}

TEST_F(AttributeGroupsTest, SwitchingAttributeKeepsTheOthersChoices)
{
    sorel::AttributeGroupSelectionTableModel model(dataset, false,
                                                   sorel::SelectedAttributeGroupsKey);
    QSignalSpy changed(&model, &sorel::AttributeGroupSelectionTableModel::selectionChanged);
    // setData ignores the value it is given and flips the mark, so an empty QVariant unmarks b.
    EXPECT_TRUE(model.setData(model.index(1, 2), QVariant(), Qt::CheckStateRole)); // b
    // A click on another column is accepted but changes nothing, hence the single signal below.
    EXPECT_TRUE(model.setData(model.index(0, 1), QVariant(), Qt::CheckStateRole)); // a's Count
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.selectedGroups(), (QList<int>{groupIds["a"]}));
    model.setAttributeId(7);
    // Groups come in name order, although z was inserted before x and y.
    EXPECT_EQ(model.selectedGroups(), (QList<int>{groupIds["x"], groupIds["y"], groupIds["z"]}));
    // Unmarks the groups of the shown attribute 7 only; a of attribute 4 is still chosen below.
    model.setAllSelected(false);
    EXPECT_TRUE(model.selectedGroups().isEmpty());
    model.setAttributeId(4);
    EXPECT_EQ(model.selectedGroups(), (QList<int>{groupIds["a"]}));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::CheckStateRole).isValid());
    EXPECT_TRUE(model.isModified());
    // Goes back to the stored choice, in which everything is marked.
    model.revert();
    EXPECT_TRUE(model.allSelected());
}

// Choosing groups of one attribute marks just their grid rows among that attribute's, whichever
// attribute the model shows, and keeps the other attributes' choices.
TEST_F(AttributeGroupsTest, ChoosingGroupsOfAnAttributeKeepsTheOthersChoices)
{
    sorel::AttributeGroupSelectionTableModel model(dataset, false,
                                                   sorel::SelectedAttributeGroupsKey);
    model.setData(model.index(1, 2), QVariant(), Qt::CheckStateRole); // b
    // choosing() works on the map passed in and returns the result; the model keeps its own marks
    // and its attribute until setCheckMap is called.
    const QVariantMap chosen = model.choosing(model.checkMapAsVariantMap(), 7, {groupIds["y"]});
    // a (grid row 0) kept, b (1) unmarked as it was, y (3) alone among x, y, z (2 to 4).
    SorelTableModel::CheckMap expected;
    expected[{0, 2}] = true;
    expected[{3, 2}] = true;
    EXPECT_EQ(SorelTableModel::checkMapFromVariantMap(chosen), expected);
    EXPECT_EQ(4, model.attributeId());

    model.setCheckMap(chosen);
    model.setAttributeId(7);
    EXPECT_EQ(model.selectedGroups(), (QList<int>{groupIds["y"]}));
    // The model now shows attribute 7 while groups of 4 are chosen: rows 0 and 1 are marked, and y
    // in row 3 stays.
    EXPECT_EQ(SorelTableModel::checkMapFromVariantMap(
                  model.choosing(chosen, 4, {groupIds["a"], groupIds["b"]})),
              (SorelTableModel::CheckMap{{{0, 2}, true}, {{1, 2}, true}, {{3, 2}, true}}));
}

TEST_F(AttributeGroupsTest, PoolAllIsNeverASelectedGroup)
{
    sorel::AttributeGroupSelectionTableModel model(dataset, true,
                                                   sorel::SelectedMultiRunAttributeGroupsKey);
    EXPECT_TRUE(model.isPoolAllSelected());
    // View row 2 follows a and b and is Pool All. Unmarking it makes allSelected false but leaves
    // the selected groups as they were, since it stands for no group id.
    model.setData(model.index(2, 2), QVariant(), Qt::CheckStateRole);
    EXPECT_FALSE(model.isPoolAllSelected());
    EXPECT_FALSE(model.allSelected());
    EXPECT_EQ(model.selectedGroups(), (QList<int>{groupIds["a"], groupIds["b"]}));
}

TEST_F(AttributeGroupsTest, DatasetWithoutAttributesKeepsGroupLabels)
{
    sorel::AttributeGroupSelectionTableModel model(addDataset(QStringLiteral("e")), false,
                                                   sorel::SelectedAttributeGroupsKey);
    EXPECT_EQ(model.rowCount(), 0);
    // With no attribute to name the column after, the header falls back to a fixed label.
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Group"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Select"));
}

TEST_F(AttributeGroupsTest, PoolAllOfAnAttributeWithoutGroupsDoesNothing)
{
    insert("INSERT INTO attributes (id, dataset_id, name) VALUES (9, ?, 'empty')", {dataset});
    sorel::AttributeGroupSelectionTableModel model(dataset, true,
                                                   sorel::SelectedMultiRunAttributeGroupsKey);
    const SorelTableModel::CheckMap everything = model.checkMap();
    model.setAttributeId(9);
    ASSERT_EQ(column(model, 0), QStringList{"Pool All"});
    // Pool All has no grid row here, so there is no key under which a mark could be kept. That is
    // why no box is shown and why marking or unmarking it must leave the map alone.
    EXPECT_EQ(model.globalRow(0), -1);
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::CheckStateRole).isValid());
    QSignalSpy changed(&model, &sorel::AttributeGroupSelectionTableModel::selectionChanged);
    EXPECT_TRUE(model.setData(model.index(0, 2), QVariant(), Qt::CheckStateRole));
    EXPECT_EQ(changed.count(), 0);
    model.setAllSelected(false);
    EXPECT_EQ(model.checkMap(), everything);
    EXPECT_FALSE(model.isPoolAllSelected());
    // The other attributes' marks came through untouched.
    model.setAttributeId(7);
    EXPECT_TRUE(model.allSelected());
    EXPECT_FALSE(model.isModified());
}

} // namespace
