/*
 * Checks the grid of common parameters, one row per active site and three columns, against a test
 * database and the shared SorelSettings. Each test writes the design, the stored marks and the
 * sites through study() and then builds CommonParamTableModel on the returned dataset id, because
 * the model picks up its design and marks from those settings. Two parameterised suites cover the
 * editable cells of each design and the spreading of a click; the other tests cover stored maps,
 * cell appearance and a changing list of sites. Cells are compared as sets of (row, column), so
 * their order plays no part.
 */
#include "../../studydb/support/StudyDbTest.h"

#include "panels/models/CommonParamTableModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QTableView>

#include <set>
#include <utility>

#include <ostream>

namespace {

using Cells = std::set<std::pair<int, int>>;

class CommonParamTest : public StudyDbTest {
protected:
    // A dataset with the given number of active sites (and one inactive one behind them).
    int study(int studyType, bool virtualRelease, int sites, const QVariant& stored = QVariant())
    {
        SorelSettings* settings = SorelSettings::instance();
        settings->setValue(sorel::StudyTypeKey, studyType);
        settings->setValue(sorel::UsingVirtualReleaseKey, virtualRelease);
        // Removing the key matters when nothing is passed: a model built earlier writes its own
        // marks under it, and they would be read as stored ones.
        if (stored.isValid())
            settings->setValue(sorel::CommonParamsKey, stored);
        else
            settings->remove(sorel::CommonParamsKey);
        const int dataset = addDataset(QStringLiteral("d"));
        for (int i = 0; i < sites; ++i)
            addSite(dataset, i, QStringLiteral("S%1").arg(i));
        // Takes the position behind the last active site, so a model that counted inactive sites
        // would show sites + 1 rows.
        addSite(dataset, sites, QStringLiteral("off"), 0);
        return dataset;
    }

    static Cells marked(const CommonParamTableModel& model)
    {
        Cells cells;
        const SorelTableModel::CheckMap& map = model.checkMap();
        // The map's values are flags, so a key alone is not a mark; entries holding false are
        // skipped.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (it.value())
                cells.insert({it.key().first, it.key().second});
        return cells;
    }

    static Cells editable(const CommonParamTableModel& model)
    {
        Cells cells;
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                if (model.isEditable(r, c))
                    cells.insert({r, c});
        return cells;
    }

    static void click(CommonParamTableModel& model, int row, int column)
    {
        // The empty QVariant names no target state, so the model has to toggle the cell itself. It
        // must report success even for a cell that is not editable, such as (0, 1) in the triple
        // design.
        EXPECT_TRUE(model.setData(model.index(row, column), QVariant(), Qt::CheckStateRole));
    }
};

struct DesignCase {
    int studyType;
    bool virtualRelease;
    int sites;
    Cells editable;
    // Empty for a design that starts without marks.
    Cells markedWhenNothingStored;
};

void PrintTo(const DesignCase& c, std::ostream* os)
{
    *os << "design " << c.studyType << (c.virtualRelease ? ", virtual" : "") << ", " << c.sites
        << " sites";
}

class CommonParamDesigns : public CommonParamTest,
                           public ::testing::WithParamInterface<DesignCase> {};

TEST_P(CommonParamDesigns, EditableCellsAndInitialMarks)
{
    const DesignCase c = GetParam();
    // study() is evaluated as the constructor's argument, so settings and sites are complete
    // before the model reads them.
    CommonParamTableModel model(study(c.studyType, c.virtualRelease, c.sites));
    EXPECT_EQ(model.rowCount(), c.sites);
    EXPECT_EQ(editable(model), c.editable);
    EXPECT_EQ(marked(model), c.markedWhenNothingStored);
    // Construction also writes the initial marks to the settings, so both sides agree without a
    // save and the model still counts as unmodified.
    EXPECT_EQ(SorelTableModel::checkMapFromVariantMap(
                  SorelSettings::instance()->value(sorel::CommonParamsKey).toMap()),
              model.checkMap());
    EXPECT_FALSE(model.isModified());
}

// The last site is editable only in column 2, the earlier ones only in columns 0 and 1.
const Cells single4{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 2}};
// With a virtual release the first site has no editable cell.
const Cells singleVirtual4{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 2}};
// Only (0, 0) is missing compared with single4.
const Cells paired4{{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 2}};
// Column 0 opens at row 3 and column 1 at row 2; the last row again has column 2 alone.
const Cells triple6{{3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}};

// Only study type 0 starts with its editable cells marked. With a single site the first row is
// also the last, which leaves (0, 2), or nothing at all with a virtual release or in the triple
// design.
INSTANTIATE_TEST_SUITE_P(
    Designs, CommonParamDesigns,
    ::testing::Values(DesignCase{0, false, 4, single4, single4},
                      DesignCase{0, true, 4, singleVirtual4, singleVirtual4},
                      DesignCase{1, false, 4, paired4, {}}, DesignCase{2, true, 6, triple6, {}},
                      DesignCase{7, false, 2, {{0, 0}, {0, 1}, {1, 2}}, {}},
                      DesignCase{0, false, 1, {{0, 2}}, {{0, 2}}}, DesignCase{0, true, 1, {}, {}},
                      DesignCase{1, false, 1, {{0, 2}}, {}}, DesignCase{2, false, 1, {}, {}}));

struct ClickCase {
    std::pair<int, int> cell;
    Cells before;
    Cells after;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << "click (" << c.cell.first << ", " << c.cell.second << ")";
}

class CommonParamClicks : public CommonParamTest,
                          public ::testing::WithParamInterface<ClickCase> {};

TEST_P(CommonParamClicks, MarksSpreadDownAndUnmarksUp)
{
    const ClickCase c = GetParam();
    CommonParamTableModel model(study(2, true, 6));
    for (const auto& [row, column] : c.before)
        model.setChecked(row, column, true);
    click(model, c.cell.first, c.cell.second);
    EXPECT_EQ(marked(model), c.after);
}

// Marking fills the column from the clicked row to the last one, including cells that are not
// editable: (3, 0) also marks (5, 0). Unmarking clears the clicked row and those above it, so (4,
// 0) leaves just (5, 0).
INSTANTIATE_TEST_SUITE_P(
    Triple6, CommonParamClicks,
    ::testing::Values(ClickCase{{3, 0}, {}, {{3, 0}, {4, 0}, {5, 0}}},
                      ClickCase{{4, 0}, {{3, 0}, {4, 0}, {5, 0}}, {{5, 0}}},
                      ClickCase{{2, 1}, {{4, 1}}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
                      ClickCase{{0, 1}, {{4, 1}}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
                      ClickCase{{5, 2}, {{5, 2}}, {}}));

TEST_F(CommonParamTest, StoredMapIsCleanedAndWrittenBack)
{
    // 0:0 and 5:0 are uneditable cells of this six-row grid and get dropped; 9:1 lies beyond its
    // rows and is kept.
    QVariantMap stored{{"0:0", true}, {"3:0", true}, {"5:0", true}, {"9:1", true}};
    CommonParamTableModel model(study(2, true, 6, stored));
    EXPECT_EQ(marked(model), (Cells{{3, 0}, {9, 1}}));
    EXPECT_EQ(SorelSettings::instance()->value(sorel::CommonParamsKey).toMap(),
              (QVariantMap{{"3:0", true}, {"9:1", true}}));
}

TEST_F(CommonParamTest, StoredMapCoveringEveryCellCountsAsNothingStored)
{
    // Twelve entries, as many as a grid of 4 rows and 3 columns has cells, though rows 10 to 13
    // lie outside it. The model therefore falls back to the design's initial marks.
    QVariantMap stored;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            stored.insert(QStringLiteral("%1:%2").arg(r + 10).arg(c), true);
    CommonParamTableModel single(study(0, false, 4, stored));
    EXPECT_EQ(marked(single), single4);
    // The second study() call stores the full map again, since the first model has replaced it
    // with its own marks.
    CommonParamTableModel paired(study(1, false, 4, stored));
    EXPECT_TRUE(marked(paired).empty());
}

TEST_F(CommonParamTest, GreyCellsWithoutBoxesAndBoldLabels)
{
    CommonParamTableModel model(study(1, false, 3));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::CheckStateRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(),
              QColor(QStringLiteral("#EFEFEF")));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(model.data(model.index(1, 0), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Final Product"));
    EXPECT_EQ(model.headerData(1, Qt::Vertical).toString(), QStringLiteral("S1"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical, Qt::FontRole).value<QFont>().weight(), 75);
}

TEST_F(CommonParamTest, ViewFollowsAChangeOfActiveSites)
{
    const int dataset = study(0, false, 3);
    CommonParamTableModel model(dataset);
    QTableView view;
    view.setModel(&model);
    ASSERT_EQ(view.verticalHeader()->count(), 3);

    exec("UPDATE sites SET active = 1 WHERE name = 'off'");
    // The id is unchanged, so setDatasetId() has to reread the sites even then and make the
    // attached view follow.
    model.setDatasetId(dataset);
    EXPECT_EQ(view.verticalHeader()->count(), 4);
    const QModelIndex last = view.model()->index(3, 2);
    ASSERT_TRUE(last.isValid());
    EXPECT_TRUE(view.model()->data(last, Qt::CheckStateRole).isValid());
    EXPECT_EQ(view.model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("off"));

    // Two of the four active sites go, one from the middle and one from the end, which leaves two
    // rows.
    exec("UPDATE sites SET active = 0 WHERE name IN ('S1', 'off')");
    model.setDatasetId(dataset);
    EXPECT_EQ(view.verticalHeader()->count(), 2);
}

} // namespace
