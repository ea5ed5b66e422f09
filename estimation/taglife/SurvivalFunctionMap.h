#pragma once

#include <QMap>

namespace sorel {

class SurvivalFunction;

// Tag-life dataset id to the survival function fitted to its failure times; the functions
// belong to whoever made the map.
using SurvivalFunctionMap = QMap<int, SurvivalFunction*>;

} // namespace sorel
