/*
 * Translates checked grid cells into map coordinates and passes them to the map's own setters,
 * which renumber the parameters after each change. Grid keys are (grid row, grid column), while
 * the map wants (release, occasion), so the constraint functions swap the pair and shift it. A
 * constraint spreads over the cells that share a parameter at that moment, so the equate grid has
 * to be applied first if constraints are to reach the shared cells.
 */
#include "estimation/likelihood/ParameterGrids.h"

#include "estimation/likelihood/TripleReleaseParameterMap.h"

namespace sorel {

namespace {

constexpr int SurvivalColumn = 0;
constexpr int CaptureColumn = 1;
constexpr int FinalProductColumn = 2;
constexpr double FixedDetection = 1.0;

bool isChecked(const CheckMap& grid, int row, int column)
{
    // A cell missing from the grid counts as unchecked.
    return grid.value(qMakePair(row, column), false);
}

// First checked row of the column among rows 0 .. rows-1; rows when none is.
int firstCheckedRow(const CheckMap& grid, int column, int rows)
{
    for (int r = 0; r < rows; ++r)
        if (isChecked(grid, r, column))
            return r;
    return rows;
}

// The triple map row of grid column 1 (R2) or 2 (R3).
int releaseRow(const TripleReleaseParameterMap& map, int gridColumn)
{
    // R2 and R3 are the last two map rows: with 5 rows, column 1 gives row 3 and column 2 gives
    // row 4.
    return map.groupCount() - 3 + gridColumn;
}

} // namespace

void applyEquateGrid(ParameterMap& map, const CheckMap& grid, bool usingVirtualRelease)
{
    const int occasions = map.occasionCount();
    const int rows = usingVirtualRelease ? occasions : occasions - 1;
    // The offset makes "nothing checked" come out as K, which means no sharing: with K = 5 and no
    // virtual release, rows is 4 and 4 + 1 = 5. A first check in row 1 gives column 2.
    const int columnOffset = usingVirtualRelease ? 0 : 1;
    map.setSurvivalSharedFrom(firstCheckedRow(grid, SurvivalColumn, rows) + columnOffset);
    map.setCaptureSharedFrom(firstCheckedRow(grid, CaptureColumn, rows) + columnOffset);
    if (isChecked(grid, rows, FinalProductColumn))
        map.setLambdaShared();
}

void applySurvivalConstraintGrid(ParameterMap& map, const CheckMap& grid)
{
    for (auto cell = grid.cbegin(); cell != grid.cend(); ++cell)
        if (cell.value())
            map.constrainSurvival(cell.key().second, cell.key().first + 1);
}

void applyCaptureConstraintGrid(ParameterMap& map, const CheckMap& grid)
{
    for (auto cell = grid.cbegin(); cell != grid.cend(); ++cell) {
        if (!cell.value())
            continue;
        const int row = cell.key().second;
        const int column = cell.key().first + 1;
        // With K = 4, grid row 2 fixes capture column 3, and grid row 3 gives column 4, which is
        // the lambda.
        if (column == map.occasionCount())
            map.fixLambda(row, FixedDetection);
        else
            map.fixCapture(row, column, FixedDetection);
    }
}

void applyTripleSurvivalConstraintGrid(TripleReleaseParameterMap& map, const CheckMap& grid)
{
    for (auto cell = grid.cbegin(); cell != grid.cend(); ++cell) {
        if (!cell.value())
            continue;
        const int r = cell.key().first;
        const int c = cell.key().second;
        // Grid rows 0 and 1 go to map columns 1 and 2, and rows 3 and 4 to columns 3 and 4.
        if (c == 0) {
            // Row 2 of the V1 column stands for no map cell; the rows after it move up by one.
            if (r < 2)
                map.constrainSurvival(0, r + 1);
            else if (r > 2)
                map.constrainSurvival(0, r);
        } else if (c == 1 || c == 2) {
            // Grid row 2 is the first to count here, as map column 1; rows 0 and 1 give columns
            // the map ignores.
            map.constrainSurvival(releaseRow(map, c), r - 1);
        }
    }
}

void applyTripleCaptureConstraintGrid(TripleReleaseParameterMap& map, const CheckMap& grid)
{
    const int occasions = map.occasionCount();
    for (auto cell = grid.cbegin(); cell != grid.cend(); ++cell) {
        if (!cell.value())
            continue;
        const int r = cell.key().first;
        const int c = cell.key().second;
        if (c == 0) {
            if (r + 1 == occasions)
                map.fixLambda(0, FixedDetection);
            else
                map.fixCapture(0, r + 1, FixedDetection);
        } else if (c == 1 || c == 2) {
            // No shift of the row here: with K = 5, grid rows 1 to 3 fix capture columns 1 to 3,
            // row 4 fixes the lambda, and row 0 falls outside the map.
            const int row = releaseRow(map, c);
            if (r == occasions - 1)
                map.fixLambda(row, FixedDetection);
            else
                map.fixCapture(row, r, FixedDetection);
        }
    }
}

} // namespace sorel
