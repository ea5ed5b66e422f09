#pragma once

namespace sorel {

// The dataset in the setting current_datset: -1 (its registered default) when no load has stored
// one. Until the study database has registered its keys the setting holds nothing at all and the
// answer is unset; the readers that have always taken such a setting as dataset 0 pass 0.
int currentDatasetId(int unset = -1);

} // namespace sorel
