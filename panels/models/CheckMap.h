#pragma once

#include <QVariantMap>

#include <map>
#include <utility>

namespace sorel {

// The marked cells of a check grid: (row, column) to mark, ordered by row, then column. Editing
// leaves only true entries; a map read back from the settings may hold false ones.
using CheckMap = std::map<std::pair<int, int>, bool>;

// The stored form: one entry per cell, key "row:column" in decimal, value the mark as a bool.
QVariantMap checkMapToVariantMap(const CheckMap& checkMap);

// Reads the stored form back. Each key is split at ":"; a part that is no number, or a missing
// column part, reads as 0. Where two keys name the same cell the later key (in key order) wins.
// Touches nothing but its argument, so the estimation worker may call it too.
CheckMap checkMapFromVariantMap(const QVariantMap& map);

} // namespace sorel
