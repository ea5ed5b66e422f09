#pragma once

#include <QVariant>

namespace sorel {

// The data reset of the main window, run while its workers are idle: the settings lose their
// stored values (all of them, or all but the keep list), every study table but settings is
// re-created empty (the indexes and the four groups rows come back), and the design and the
// analysis defaults are written back: study_type as it was, using_virtual_release true for the
// triple design, optimizer from optimizer_default and an ending criterion of 0.0001.
void resetStudyData(bool all);

// resetStudyData in its two parts, for a caller that runs the second on a worker thread.
// First, on the thread that owns the database's table models: the models made again.
void remakeStudyModels();
// Then the slow part, on any thread: the settings reset, every study table but settings
// dropped and created again with its indexes and groups rows, and design (the study_type read
// before) and the analysis defaults written back.
void resetStudyTables(bool all, const QVariant& design);

} // namespace sorel
