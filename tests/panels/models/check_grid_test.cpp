/*
 * Checks the check map of SorelTableModel: which cells are marked, how the marks are written to
 * and read from the settings, and how the saved and current marks are compared. The map is keyed
 * by row and column, while the settings hold "row:column" texts. Grid is a minimal model whose
 * size and locked row a test can set. Tests that save use a real settings key; the others use a
 * key without a setting.
 */
#include "panels/models/SorelTableModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <ostream>

namespace {

// No setting has this key, so a grid that uses it neither reads nor leaves stored marks.
constexpr int UnregisteredKey = 999;

// A grid whose size and editable cells a test chooses; it records the order of setChecked.
class Grid : public SorelTableModel {
public:
    Grid(int rows, int columns, int key = sorel::CommonParamsKey) : SorelTableModel(-1, key)
    {
        rowCount_ = rows;
        columnCount_ = columns;
    }
    // The default lockedRow of -1 matches no row, so every cell is editable until a test locks
    // one.
    bool isEditable(int row, int) const override { return row != lockedRow; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::CheckStateRole ? checkStateData(index.row(), index.column())
                                          : QVariant();
    }
    // Notes the cell before passing it on, so tests can see in which order the base class replays
    // a map.
    void setChecked(int row, int column, bool marked) override
    {
        calls.emplace_back(row, column);
        SorelTableModel::setChecked(row, column, marked);
    }
    int lockedRow = -1;
    std::vector<std::pair<int, int>> calls;
};

// Builds a map in the form the settings hold, with keys such as "3:1".
QVariantMap stored(std::initializer_list<std::pair<const char*, bool>> entries)
{
    QVariantMap map;
    for (const auto& [key, value] : entries)
        map.insert(QString::fromLatin1(key), value);
    return map;
}

struct KeyCase {
    const char* key;
    int row;
    int column;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << '"' << c.key << '"';
}

class CheckMapKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CheckMapKeys, ParseAsRowAndColumn)
{
    const KeyCase c = GetParam();
    const SorelTableModel::CheckMap map =
        SorelTableModel::checkMapFromVariantMap(stored({{c.key, true}}));
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map.firstKey(), qMakePair(c.row, c.column));
    EXPECT_TRUE(map.first());
}

// A part that is missing or no number reads as 0, and anything after a second colon is dropped:
// "7" gives (7, 0) and "2:1:9" gives (2, 1).
INSTANTIATE_TEST_SUITE_P(Keys, CheckMapKeys,
                         ::testing::Values(KeyCase{"3:2", 3, 2}, KeyCase{"12:1", 12, 1},
                                           KeyCase{"-1:4", -1, 4}, KeyCase{"x:y", 0, 0},
                                           KeyCase{":", 0, 0}, KeyCase{"7", 7, 0},
                                           KeyCase{"2:1:9", 2, 1}));

TEST(CheckMap, WritesDecimalKeysWithBoolValues)
{
    Grid grid(2, 1, UnregisteredKey);
    grid.setChecked(1, 0, true);
    grid.setChecked(0, 0, true);
    const QVariantMap map = grid.checkMapAsVariantMap();
    EXPECT_EQ(map.keys(), (QStringList{"0:0", "1:0"}));
    for (const QVariant& value : map)
        EXPECT_EQ(value, QVariant(true));
    EXPECT_TRUE(Grid(0, 0).checkMapAsVariantMap().isEmpty());
    // Converting back and forth keeps an entry that is false; only marking a cell in a grid drops
    // it.
    SorelTableModel::CheckMap wide{{{12, 1}, true}, {{3, 2}, false}};
    EXPECT_EQ(SorelTableModel::checkMapFromVariantMap(SorelTableModel::checkMapToVariantMap(wide)),
              wide);
}

TEST(CheckMap, SetCheckMapReplaysInRowOrderNotKeyOrder)
{
    Grid grid(11, 1, UnregisteredKey);
    grid.setChecked(5, 0, true);
    grid.calls.clear();
    // As text "10:0" sorts before "2:0", but the replay follows the parsed row numbers. The
    // earlier mark in row 5 goes without a setChecked call of its own.
    grid.setCheckMap(stored({{"10:0", true}, {"2:0", true}}));
    EXPECT_EQ(grid.calls, (std::vector<std::pair<int, int>>{{2, 0}, {10, 0}}));
    EXPECT_FALSE(grid.isChecked(5, 0));
    EXPECT_TRUE(grid.isChecked(2, 0));
}

TEST(CheckMap, StoredFalseEntryIsUnmarkedButStillDiffers)
{
    Grid grid(4, 2);
    SorelSettings::instance()->setValue(sorel::CommonParamsKey, stored({{"3:1", false}}));
    // isModified compares entries, not marks: the stored false entry has no counterpart in the
    // empty grid.
    EXPECT_TRUE(grid.isModified());
    grid.revert();
    EXPECT_FALSE(grid.isChecked(3, 1));
    EXPECT_TRUE(grid.checkMap().empty()); // replaying false removes the entry
    EXPECT_TRUE(grid.isModified());
    grid.toggle(3, 1);
    EXPECT_TRUE(grid.isModified());
    grid.save();
    EXPECT_EQ(grid.storedCheckMap(), stored({{"3:1", true}}));
    EXPECT_FALSE(grid.isModified());
}

TEST(CheckMap, EntriesOutsideTheGridAreKeptSavedAndCompared)
{
    Grid grid(1, 1);
    grid.setCheckMap(stored({{"0:0", true}, {"6:2", true}}));
    // Cell (6, 2) lies outside the 1 by 1 grid, yet it stays in the map and counts when saving and
    // comparing.
    EXPECT_TRUE(grid.isChecked(6, 2));
    grid.save();
    EXPECT_EQ(grid.storedCheckMap().size(), 2);
    grid.setChecked(6, 2, false);
    EXPECT_TRUE(grid.isModified());
}

TEST(CheckMap, SetCheckedAndToggleAnnounceTheCell)
{
    Grid grid(2, 2, UnregisteredKey);
    QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
    // The cell is announced even though it was unmarked already.
    grid.setChecked(1, 1, false);
    EXPECT_TRUE(grid.checkMap().empty());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), grid.index(1, 1));
    // toggle returns the new state; its two calls bring the signals to three.
    EXPECT_TRUE(grid.toggle(0, 1));
    EXPECT_FALSE(grid.toggle(0, 1));
    EXPECT_TRUE(grid.checkMap().empty());
    EXPECT_EQ(changed.count(), 3);
}

TEST(CheckMap, UnregisteredKeyWritesNothingRevertEmptiesSyncKeeps)
{
    Grid grid(2, 2, UnregisteredKey);
    grid.setChecked(0, 0, true);
    grid.save();
    EXPECT_FALSE(SorelSettings::instance()->value(UnregisteredKey).isValid());
    // With nothing stored, syncing keeps the current marks, whereas revert below empties the grid.
    grid.syncWithSettings();
    EXPECT_TRUE(grid.isChecked(0, 0));
    grid.revert();
    EXPECT_TRUE(grid.checkMap().empty());
}

TEST(CheckMap, CheckAllAndUncheckNonEditableFollowTheEditableRule)
{
    Grid grid(3, 3, UnregisteredKey);
    grid.lockedRow = 1;
    grid.checkAll();
    // Nine cells less the three of the locked row.
    EXPECT_EQ(grid.checkMap().size(), 6);
    EXPECT_FALSE(grid.isChecked(1, 0));
    // coversAllCells goes by the number of entries and does not look at the keys: nine of any kind
    // cover a 3 by 3 grid, while the six from checkAll do not, as locked cells count too.
    EXPECT_TRUE(grid.coversAllCells(stored({{"a", true},
                                            {"b", true},
                                            {"c", true},
                                            {"d", true},
                                            {"e", true},
                                            {"f", true},
                                            {"g", true},
                                            {"h", true},
                                            {"i", true}})));
    EXPECT_FALSE(grid.coversAllCells(grid.checkMapAsVariantMap()));
    // setCheckMap marks locked cells as well; uncheckNonEditable is what removes them afterwards.
    grid.setCheckMap(stored({{"1:2", true}, {"0:0", true}}));
    grid.uncheckNonEditable();
    EXPECT_FALSE(grid.isChecked(1, 2));
    EXPECT_TRUE(grid.isChecked(0, 0));
}

TEST(CheckMap, NonEditableCellIsCheckableButShowsNoBox)
{
    Grid grid(2, 1, UnregisteredKey);
    grid.lockedRow = 0;
    grid.setChecked(0, 0, true);
    EXPECT_TRUE(grid.flags(grid.index(0, 0)) & Qt::ItemIsUserCheckable);
    // A locked cell gives no check state even when marked, so a view draws no box; an editable
    // unmarked cell gives Unchecked.
    EXPECT_FALSE(grid.data(grid.index(0, 0), Qt::CheckStateRole).isValid());
    EXPECT_EQ(grid.data(grid.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

} // namespace
