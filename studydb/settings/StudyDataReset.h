#pragma once

#include <QString>
#include <QVariant>

namespace sorel {

// The data reset of the main window, run while its workers are idle: every study table but
// settings is re-created empty (the indexes and the four groups rows come back), then the
// settings lose their stored values (all of them, or all but the keep list) and the design and
// the analysis defaults are written back: study_type as it was, using_virtual_release true for
// the triple design, optimizer from optimizer_default and an ending criterion of 0.0001.
// Returns the database's text when it refused the tables' reset (another program's lock, a
// read-only file, a full disk): the tables and the settings are then as they were. Empty when
// the reset went through.
QString resetStudyData(bool all);

// resetStudyData in its two parts, for a caller that runs the second on a worker thread.
// First, on the thread that owns the database's table models: the models made again.
void remakeStudyModels();
// Then the slow part, on any thread: every study table but settings dropped and created again
// with its indexes and groups rows in one transaction and, when that went through, the settings
// reset and design (the study_type read before) and the analysis defaults written back.
QString resetStudyTables(bool all, const QVariant& design);

} // namespace sorel
