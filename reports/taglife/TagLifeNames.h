#pragma once

#include <QString>

class TagLifeDatasetsController;

namespace sorel {

// The tag-life dataset's name; empty when no dataset has the id (the controller answers such
// ids with the one-character text U+FFFF, which must never reach a report).
QString tagLifeDatasetName(TagLifeDatasetsController& controller, int id);

} // namespace sorel
