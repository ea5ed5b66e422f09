/*
 * Checks the grid that assigns releases (rows) to the roles of a design (columns). The
 * parameterised suite starts from a given set of marks, clicks one cell and compares all marks
 * afterwards, since a click may also move or remove the role of another release. The remaining
 * tests cover roles loaded from the database, switching the virtual release off and a design
 * without roles. Design and releases are stored before each model is built.
 */
#include "../support/PanelModelTest.h"

#include "panels/models/ReleaseSiteMappingModel.h"

#include <ostream>

namespace {

// Releases A, B, C, D (rows 0 to 3); cells (row, column).
struct RoleCase {
    const char* name;
    int studyType;
    bool virtualRelease;
    int releases;
    // Complete set of marks before the click; the model's own initial marks are cleared first.
    Cells before;
    std::pair<int, int> clicked;
    // Complete set of marks after the click, so side effects on other rows are checked too.
    Cells after;
};

void PrintTo(const RoleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoleRules : public PanelModelTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(RoleRules, ClickFollowsTheDesignsRoles)
{
    const RoleCase c = GetParam();
    setDesign(c.studyType, c.virtualRelease);
    const int dataset = addDataset(QStringLiteral("d"));
    for (int r = 0; r < c.releases; ++r)
        addRelease(dataset, QString(QChar('A' + r)));
    ReleaseSiteMappingModel model(dataset, c.virtualRelease);
    // Without this, marks the model gives itself at construction could mix with those of the case.
    model.setSelectedPairs({});
    for (const auto& [row, column] : c.before)
        model.setChecked(row, column, true);
    click(model, c.clicked.first, c.clicked.second);
    EXPECT_EQ(checkedCells(model), c.after) << c.name;
}

// R1, R2 and R3 hold one release each, V1 holds several. Taking an occupied role swaps: in the
// triple design C goes from R3 to R2 and B gets R3. A newcomer has nothing to give, so D taking R2
// leaves B without a role. In the paired design a mark cannot be clicked away, and a role left
// open goes to another release if there is one. A single study without virtual release keeps
// exactly one R1 and falls back to row 0 when it is unmarked; with V1 a click simply toggles.
INSTANTIATE_TEST_SUITE_P(
    Designs, RoleRules,
    ::testing::Values(
        RoleCase{
            "paired: B takes R1, A R2", 1, false, 2, {{0, 0}, {1, 1}}, {1, 0}, {{1, 0}, {0, 1}}},
        RoleCase{"paired: A to R2 when nobody had it, B takes R1",
                 1,
                 false,
                 2,
                 {{0, 0}},
                 {0, 1},
                 {{0, 1}, {1, 0}}},
        RoleCase{"paired: B to R2 when nobody had it, A takes R1",
                 1,
                 false,
                 3,
                 {{1, 0}},
                 {1, 1},
                 {{1, 1}, {0, 0}}},
        RoleCase{
            "paired: a marked cell stays", 1, false, 2, {{0, 0}, {1, 1}}, {0, 0}, {{0, 0}, {1, 1}}},
        RoleCase{"paired: C takes R1 from A, holding nothing",
                 1,
                 false,
                 3,
                 {{0, 0}, {1, 1}},
                 {2, 0},
                 {{2, 0}, {1, 1}}},
        RoleCase{
            "paired: one release keeps no second role", 1, false, 1, {{0, 0}}, {0, 1}, {{0, 1}}},
        RoleCase{"triple: C to R2, B to R3",
                 2,
                 true,
                 4,
                 {{0, 0}, {1, 1}, {2, 2}},
                 {2, 1},
                 {{0, 0}, {2, 1}, {1, 2}}},
        RoleCase{"triple: D to R2, B left without role",
                 2,
                 true,
                 4,
                 {{0, 0}, {1, 1}, {2, 2}},
                 {3, 1},
                 {{0, 0}, {3, 1}, {2, 2}}},
        RoleCase{"triple: V1 emptied by a click",
                 2,
                 true,
                 4,
                 {{0, 0}, {1, 1}, {2, 2}},
                 {0, 0},
                 {{1, 1}, {2, 2}}},
        RoleCase{"triple: V1 holds many",
                 2,
                 true,
                 4,
                 {{0, 0}, {2, 1}, {3, 2}},
                 {1, 0},
                 {{0, 0}, {1, 0}, {2, 1}, {3, 2}}},
        RoleCase{"triple: R3 release into V1",
                 2,
                 true,
                 4,
                 {{0, 0}, {2, 1}, {3, 2}},
                 {3, 0},
                 {{0, 0}, {3, 0}, {2, 1}}},
        RoleCase{"triple: A from V1 to R3, D gets V1",
                 2,
                 true,
                 4,
                 {{0, 0}, {2, 1}, {3, 2}},
                 {0, 2},
                 {{0, 2}, {2, 1}, {3, 0}}},
        RoleCase{"single: R1 moves", 0, false, 3, {{0, 0}}, {2, 0}, {{2, 0}}},
        RoleCase{"single: unmarking the only R1 goes back to row 0",
                 0,
                 false,
                 3,
                 {{2, 0}},
                 {2, 0},
                 {{0, 0}}},
        RoleCase{"single: unmarking row 0 re-marks it", 0, false, 3, {{0, 0}}, {0, 0}, {{0, 0}}},
        RoleCase{"single: V1 takes several", 0, true, 3, {{0, 0}}, {2, 0}, {{0, 0}, {2, 0}}},
        RoleCase{
            "single: V1 unmarks one of several", 0, true, 3, {{0, 0}, {2, 0}}, {0, 0}, {{2, 0}}}));

TEST_F(PanelModelTest, RoleGridLoadsReleasesAndStoredRoles)
{
    setDesign(2, true);
    const int dataset = addDataset(QStringLiteral("d"));
    const int a = addRelease(dataset, QStringLiteral("A"));
    const int b = addRelease(dataset, QStringLiteral("B"));
    const int c = addRelease(dataset, QStringLiteral("C"));
    // Assigned out of role order, while selectedPairs() below must list the pairs by role.
    assignRole(4, c);
    assignRole(1, a);
    assignRole(3, b);
    assignRole(2, a); // R1 is no column of the triple design
    ReleaseSiteMappingModel model(dataset, true);
    EXPECT_EQ(headers(model, Qt::Horizontal), (QStringList{"V1", "R2", "R3"}));
    EXPECT_EQ(headers(model, Qt::Vertical), (QStringList{"A", "B", "C"}));
    // Roles 1, 3 and 4 become columns 0, 1 and 2, so role numbers and column numbers must not be
    // mixed up.
    EXPECT_EQ(checkedCells(model), (Cells{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(model.selectedPairs(),
              (QVector<ReleaseSiteMappingModel::RoleRelease>{{1, a}, {3, b}, {4, c}}));
    // A cell carries only its box and has no display text.
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

TEST_F(PanelModelTest, RoleGridSingleDropsExtraReleasesWithoutVirtual)
{
    setDesign(0, true);
    const int dataset = addDataset(QStringLiteral("d"));
    for (const char* name : {"A", "B", "C"})
        addRelease(dataset, QString::fromLatin1(name));
    ReleaseSiteMappingModel model(dataset, true);
    EXPECT_EQ(headers(model, Qt::Horizontal), QStringList{"V1"});
    // Starts without marks, so both marks below come from the clicks.
    model.setSelectedPairs({});
    click(model, 1, 0);
    click(model, 2, 0);
    EXPECT_EQ(checkedCells(model), (Cells{{1, 0}, {2, 0}}));
    // R1 can hold one release only, so the first marked row stays and row 2 loses its mark. The
    // settings still say virtual; the model follows the flag it was given.
    model.setVirtualRelease(false);
    EXPECT_EQ(headers(model, Qt::Horizontal), QStringList{"R1"});
    EXPECT_EQ(checkedCells(model), (Cells{{1, 0}}));
}

TEST_F(PanelModelTest, RoleGridOfAnUnknownDesignHasNoColumns)
{
    // The release still gets its row, but a study type without roles offers no column to mark.
    setDesign(4, false);
    const int dataset = addDataset(QStringLiteral("d"));
    addRelease(dataset, QStringLiteral("A"));
    ReleaseSiteMappingModel model(dataset, false);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 0);
}

} // namespace
