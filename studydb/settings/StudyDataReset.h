#pragma once

#include <QVariant>

namespace sorel {

// The data reset of the main window, run while its workers are idle: the settings lose their
// stored values (all of them, or all but the keep list), every study table but settings is
// re-created empty (the indexes and the four groups rows come back), and the design and the
// analysis defaults are written back: study_type as it was, using_virtual_release true for the
// triple design, optimizer from optimizer_default and an ending criterion of 0.0001.
void resetStudyData(bool all);

// resetStudyData in its two parts, for a caller that runs the first on a worker thread.
// The slow part: the settings reset and every study table but settings dropped and created
// again. No table model is made here, so any thread may run it.
void emptyStudyData(bool all);
// The rest, on the thread that owns the database's table models (it makes them again): the
// missing tables with their indexes and groups rows, then design (the study_type read before
// emptyStudyData) and the analysis defaults written back.
void restoreStudyDefaults(const QVariant& design);

} // namespace sorel
