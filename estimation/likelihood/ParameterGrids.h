#pragma once

#include "estimation/likelihood/CheckMap.h"

namespace sorel {

class ParameterMap;
class TripleReleaseParameterMap;

// The user's three parameter grids applied to a design's parameter map: the equate grid (one row
// per detection site; columns 0 "Survival", 1 "Capture", 2 "Final Product") shares parameters
// across releases from the first checked site down; the survival constraint grid puts survival
// parameters on the logit scale; the capture constraint grid fixes detection probabilities at
// 1.0. Grid columns of the constraint grids are releases, grid rows are reaches. Checked cells
// that fall outside the map change nothing.

// With the virtual release, grid row r stands for map column r (rows 0 .. K-1 are considered),
// otherwise for column r + 1 (rows 0 .. K-2). "Final Product" is read on the row after the last
// considered one.
void applyEquateGrid(ParameterMap& map, const CheckMap& grid, bool usingVirtualRelease);

// Single and paired designs: cell (r, c) is map cell (c, r + 1); a capture cell one past the last
// column fixes the release's lambda.
void applySurvivalConstraintGrid(ParameterMap& map, const CheckMap& grid);
void applyCaptureConstraintGrid(ParameterMap& map, const CheckMap& grid);

// Triple design: grid column 0 is V1 (map row 0, whose cells every pooled release shares),
// columns 1 and 2 are R2 and R3, which are released one site further down.
void applyTripleSurvivalConstraintGrid(TripleReleaseParameterMap& map, const CheckMap& grid);
void applyTripleCaptureConstraintGrid(TripleReleaseParameterMap& map, const CheckMap& grid);

} // namespace sorel
