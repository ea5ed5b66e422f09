#pragma once

#include <QMap>

namespace sorel {

// The release time offsets in hours by release-group code that the current design uses, as
// stored: paired {R2: r2offset}, triple {R2: r2offset, R3: r3offset}, single none.
QMap<int, int> storedMixingOffsets();

} // namespace sorel
