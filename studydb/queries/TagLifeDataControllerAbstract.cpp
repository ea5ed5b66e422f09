/*
 * Anchors the failure-time interface by defining its virtual destructor out of line.
 */
#include "studydb/queries/TagLifeDataControllerAbstract.h"

namespace sorel {

TagLifeDataControllerAbstract::~TagLifeDataControllerAbstract() = default;

} // namespace sorel
