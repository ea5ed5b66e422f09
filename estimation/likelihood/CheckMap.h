#pragma once

#include <QMap>
#include <QPair>
#include <QVariantMap>

namespace sorel {

// The cells of a check grid (row, column) and whether each is checked, as the set-up grids
// store them. Cells absent from the map are unchecked.
using CheckMap = QMap<QPair<int, int>, bool>;

// The cells of a grid stored in a setting: each key "row:column" (both base 10) maps to its
// value converted to bool. A part that is not a number, or is missing, reads as 0.
CheckMap checkMapFromVariantMap(const QVariantMap& stored);

} // namespace sorel
