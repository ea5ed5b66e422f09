/*
 * Applies small grids of checked cells to parameter maps of the single, paired and triple designs
 * and reads the effect back through the maps. Equate grids make map rows share parameters from
 * some column on, survival grids put cells on the logit scale, and capture grids fix detection or
 * lambda at 1. A grid changes the map it is applied to, so each case builds its own map.
 */
#include "estimation/likelihood/ParameterGrids.h"
#include "estimation/likelihood/PairedReleaseParameterMap.h"
#include "estimation/likelihood/SingleReleaseParameterMap.h"
#include "estimation/likelihood/TripleReleaseParameterMap.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace sorel;

namespace {

// Checked cells (row, column).
CheckMap checked(std::initializer_list<std::pair<int, int>> cells)
{
    CheckMap grid;
    for (const auto& cell : cells)
        grid.insert(qMakePair(cell.first, cell.second), true);
    return grid;
}

// Survival cells on the logit scale, as "row:column".
std::vector<std::string> logisticCells(const ParameterMap& map)
{
    // Cells come out row by row with columns ascending, so the expected lists must keep that
    // order.
    std::vector<std::string> cells;
    for (int g = 0; g < map.groupCount(); ++g)
        for (int j = 1; j < map.occasionCount(); ++j)
            if (map.isLogisticSurvival(g, j))
                cells.push_back(std::to_string(g) + ":" + std::to_string(j));
    return cells;
}

struct EquateCase {
    const char* name;
    bool usingVirtualRelease;
    CheckMap grid;
    // First shared map column; K, here 4, means that nothing is shared.
    int survivalSharedFrom;
    int captureSharedFrom;
    bool lambdaShared;
};

TEST(EquateGrid, SharesFromTheFirstCheckedSiteOfEachColumn)
{
    // Single design, two rows, K = 4 (with the virtual release grid row r is map column r,
    // otherwise column r + 1; "Final Product" sits on the row after the considered ones).
    const std::vector<EquateCase> cases = {
        {"nothing checked", false, CheckMap(), 4, 4, false},
        {"no virtual release", false, checked({{1, 0}, {2, 0}, {2, 1}, {3, 2}}), 2, 3, true},
        {"virtual release", true, checked({{1, 0}, {2, 0}, {3, 1}, {4, 2}}), 1, 3, true},
        {"final product on another row", false, checked({{2, 2}}), 4, 4, false},
        {"unchecked cells", false, [] {
             CheckMap grid;
             grid.insert(qMakePair(0, 0), false);
             grid.insert(qMakePair(3, 2), false);
             return grid;
         }(),
         4, 4, false},
    };
    for (const EquateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SingleReleaseParameterMap map(2, 4);
        applyEquateGrid(map, c.grid, c.usingVirtualRelease);
        EXPECT_EQ(map.survivalSharedFrom(), c.survivalSharedFrom);
        EXPECT_EQ(map.captureSharedFrom(), c.captureSharedFrom);
        EXPECT_EQ(map.lambdaShared(), c.lambdaShared);
    }
}

TEST(EquateGrid, TripleDesignSharesR2AndR3WithV1)
{
    TripleReleaseParameterMap map(2, 4);
    applyEquateGrid(map, checked({{3, 0}, {2, 1}, {3, 1}, {4, 2}}), true);
    EXPECT_EQ(map.survivalSharedFrom(), 3);
    EXPECT_EQ(map.captureSharedFrom(), 2);
    EXPECT_TRUE(map.lambdaShared());
    // R2's column j refers to V1's column j + 1.
    EXPECT_EQ(map.survivalIndex(2, 2), map.survivalIndex(0, 3));
    EXPECT_EQ(map.captureIndex(3, 1), map.captureIndex(0, 2));
    EXPECT_EQ(map.lambdaIndex(3), map.lambdaIndex(0));
    // V1 column 2 lies before the shared start of 3, so R2 keeps its own survival 1.
    EXPECT_NE(map.survivalIndex(2, 1), map.survivalIndex(0, 2));
}

TEST(SurvivalConstraintGrid, GridColumnsAreReleasesAndRowsReaches)
{
    SingleReleaseParameterMap single(2, 3);
    // Grid cell (1, 0) is release 0, reach 2, and (0, 1) is release 1, reach 1; row 5 and column 4
    // lie outside this map and must mark nothing.
    applySurvivalConstraintGrid(single, checked({{1, 0}, {0, 1}, {5, 0}, {0, 4}}));
    EXPECT_EQ(logisticCells(single), (std::vector<std::string>{"0:2", "1:1"}));

    PairedReleaseParameterMap paired(3);
    applySurvivalConstraintGrid(paired, checked({{0, 1}}));
    EXPECT_EQ(logisticCells(paired), (std::vector<std::string>{"1:1"}));
}

TEST(SurvivalConstraintGrid, TripleDesignSkipsV1Row2AndShiftsR2AndR3)
{
    TripleReleaseParameterMap map(2, 5); // rows 0, 1 V1; 2 R2; 3 R3
    // Column 0 marks both V1 rows: grid row 0 gives survival 1, row 4 gives survival 4 and row 2
    // gives none. R2 and R3 sit one below their grid row, so (2, 1) is R2's survival 1 and (3, 2)
    // is R3's survival 2.
    applyTripleSurvivalConstraintGrid(map, checked({{0, 0}, {2, 0}, {4, 0}, {2, 1}, {3, 2}}));
    EXPECT_EQ(logisticCells(map),
              (std::vector<std::string>{"0:1", "0:4", "1:1", "1:4", "2:1", "3:2"}));
}

TEST(CaptureConstraintGrid, FixesDetectionAndTheLastSiteFixesLambda)
{
    SingleReleaseParameterMap single(1, 4);
    // Row 1 fixes capture 2 and row 3, the last site, fixes lambda, so 3 survivals, 3 captures and
    // 1 lambda drop from 7 free parameters to 5.
    applyCaptureConstraintGrid(single, checked({{3, 0}, {1, 0}}));
    EXPECT_EQ(single.parameterCount(), 5);
    // A negative index marks a fixed cell without a place in the parameter vector; it reads as 1
    // even though the vector holds 0.5 throughout.
    EXPECT_LT(single.captureIndex(0, 2), 0);
    EXPECT_LT(single.lambdaIndex(0), 0);
    const std::vector<double> p(5, 0.5);
    EXPECT_DOUBLE_EQ(single.capture(0, 2, p), 1.0);
    EXPECT_DOUBLE_EQ(single.lambda(0, p), 1.0);

    PairedReleaseParameterMap paired(3);
    applyCaptureConstraintGrid(paired, checked({{0, 1}}));
    EXPECT_GE(paired.captureIndex(0, 1), 0);
    EXPECT_LT(paired.captureIndex(1, 1), 0);
}

TEST(CaptureConstraintGrid, TripleDesign)
{
    TripleReleaseParameterMap map(2, 4);
    // V1's grid row 0 is capture 1, while for R3 row 1 is capture 1; row 3 is lambda for V1 and R2
    // alike.
    applyTripleCaptureConstraintGrid(map, checked({{3, 0}, {0, 0}, {3, 1}, {1, 2}, {0, 1}}));
    // V1 capture 1 and lambda, R2 lambda, R3 capture 1 fixed; R2 "capture 0" is no cell.
    for (int v : {0, 1}) {
        EXPECT_LT(map.captureIndex(v, 1), 0);
        EXPECT_LT(map.lambdaIndex(v), 0);
        EXPECT_GE(map.captureIndex(v, 2), 0);
    }
    EXPECT_LT(map.lambdaIndex(2), 0);
    EXPECT_GE(map.captureIndex(2, 1), 0);
    EXPECT_LT(map.captureIndex(3, 1), 0);
    EXPECT_GE(map.lambdaIndex(3), 0);
    EXPECT_EQ(map.parameterCount(), 13);
    const std::vector<double> p(13, 0.5);
    EXPECT_DOUBLE_EQ(map.capture(3, 1, p), 1.0);
    EXPECT_DOUBLE_EQ(map.lambda(2, p), 1.0);
}

} // namespace
