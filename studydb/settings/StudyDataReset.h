#pragma once

namespace sorel {

// The data reset of the main window, run after it has waited for its worker
// threads: the settings lose their stored values (all of them, or all but the
// keep list), every study table but settings is re-created empty (the indexes
// and the four groups rows come back), and the design and the analysis defaults
// are written back: study_type as it was, using_virtual_release true for the
// triple design, optimizer from optimizer_default and an ending criterion of
// 0.0001.
void resetStudyData(bool all);

} // namespace sorel
