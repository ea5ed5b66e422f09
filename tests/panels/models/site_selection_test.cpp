/*
 * Exercises the table model that lists a dataset's sites and lets the optional ones be switched on
 * or off. Each test sets the study design, then builds the model over a dataset with chosen
 * inactive sites and reads it back through cells, headers and active flags. The design decides
 * which leading rows are required; those have no check box and stay active whatever the dataset
 * stores. The last test clicks boxes in sequence, each click starting from the state the previous
 * one left.
 */
#include "../support/PanelModelTest.h"

#include "panels/models/SiteSelectionTableModel.h"

#include <QColor>
#include <QFont>
#include <QSignalSpy>

#include <ostream>

namespace {

struct SiteCase {
    int studyType;
    bool virtualRelease;
    int sites;
    std::set<int> inactive;
    QStringList texts;   // display text per row
    Cells boxes;         // rows with a check box (column 0)
    Cells checked;       // checked boxes
    QVector<bool> flags; // active flags
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SiteCase; without it a case would be printed as raw bytes.
void PrintTo(const SiteCase& c, std::ostream* os)
{
    *os << "design " << c.studyType << (c.virtualRelease ? ", virtual" : "") << ", " << c.sites
        << " sites";
}

class SiteRows : public PanelModelTest, public ::testing::WithParamInterface<SiteCase> {};

TEST_P(SiteRows, RequiredRowsShowTextAndStayActive)
{
    const SiteCase c = GetParam();
    setDesign(c.studyType, c.virtualRelease);
    SiteSelectionTableModel model(datasetWithSites(c.sites, c.inactive));
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.data(model.index(r, 0)).toString();
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(cellsWithBoxes(model), c.boxes);
    EXPECT_EQ(checkedCells(model), c.checked);
    EXPECT_EQ(model.activeFlags(), c.flags);
    EXPECT_FALSE(model.isModified()); // the database's marks were stored
}

const QString R = QStringLiteral("Required");

// In the first case sites 1 to 5 are stored as inactive, yet rows 1 to 3 come out active because
// design 2 requires the first four; only rows 4 and 5 stay off. The last case has fewer sites than
// that, so all three are required and no box is left.
INSTANTIATE_TEST_SUITE_P(
    Designs, SiteRows,
    ::testing::Values(
        SiteCase{2,
                 false,
                 6,
                 {1, 2, 3, 4, 5},
                 {R, R, R, R, "", ""},
                 {{4, 0}, {5, 0}},
                 {},
                 {true, true, true, true, false, false}},
        SiteCase{
            0, true, 4, {}, {"Virtual", R, R, ""}, {{3, 0}}, {{3, 0}}, {true, true, true, true}},
        SiteCase{1, false, 3, {2}, {R, R, ""}, {{2, 0}}, {}, {true, true, false}},
        SiteCase{5, false, 2, {1}, {"", ""}, {{0, 0}, {1, 0}}, {{0, 0}}, {true, false}},
        SiteCase{2, false, 3, {0, 1, 2}, {R, R, R}, {}, {}, {true, true, true}}));

TEST_F(PanelModelTest, SiteVirtualRowIsRedAndRequiredRowsItalic)
{
    setDesign(0, true);
    SiteSelectionTableModel model(datasetWithSites(4));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // Italics mark the "Required" rows only: the virtual row has no box either but keeps the
    // default font, as does the optional row 3.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::FontRole).isValid());
    EXPECT_TRUE(model.data(model.index(2, 0), Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(model.data(model.index(3, 0), Qt::FontRole).isValid());
    EXPECT_EQ(headers(model, Qt::Horizontal), QStringList{"Status"});
    EXPECT_EQ(headers(model, Qt::Vertical), (QStringList{"S0", "S1", "S2", "S3"}));
}

struct SiteClick {
    int row;
    Cells checked;
};

TEST_F(PanelModelTest, SiteClicksSpreadToAnUnbrokenRun)
{
    setDesign(0, false);
    SiteSelectionTableModel model(datasetWithSites(8, {2, 3, 4, 5, 6, 7}));
    QSignalSpy changed(&model, &SiteSelectionTableModel::activeSitesChanged);
    // Ticking row 5 also ticks rows 2 to 4, and clearing row 3 also clears 4 and 5, so the active
    // sites never have a gap.
    const std::vector<SiteClick> clicks{
        {5, {{2, 0}, {3, 0}, {4, 0}, {5, 0}}},
        {3, {{2, 0}}},
        {7, {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {2, {}},
    };
    for (const SiteClick& c : clicks) {
        click(model, c.row, 0);
        EXPECT_EQ(checkedCells(model), c.checked) << "row " << c.row;
        // Rows 0 and 1 are required and so never among the checked cells; their flags are expected
        // to be true regardless.
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(model.activeFlags()[r], r < 2 || c.checked.count({r, 0}) > 0) << r;
    }
    // One signal per click, however many rows it changes: the first click alone turns on four.
    EXPECT_EQ(changed.count(), 4);
    EXPECT_FALSE(model.isModified()); // back to the stored run of two
    click(model, 4, 0);
    EXPECT_TRUE(model.isModified());
    model.revert();
    EXPECT_FALSE(model.isModified());
    EXPECT_EQ(model.activeFlags(),
              (QVector<bool>{true, true, false, false, false, false, false, false}));
}

} // namespace
