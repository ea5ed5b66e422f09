#pragma once

#include <QMap>
#include <QPair>

namespace sorel {

// The cells of a check grid (row, column) and whether each is checked, as the set-up grids
// store them. Cells absent from the map are unchecked.
using CheckMap = QMap<QPair<int, int>, bool>;

} // namespace sorel
