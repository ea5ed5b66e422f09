#pragma once

#include "estimation/likelihood/CheckMap.h"

#include <QVariant>

namespace sorel {

// A check grid's stored marks ("row:column" -> bool) as a check map; a value that is no map
// gives an empty one. A part that is no number reads as 0; of two keys naming one cell the
// later in key order wins.
CheckMap checkMapFromVariant(const QVariant& stored);

} // namespace sorel
