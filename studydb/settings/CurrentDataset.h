#pragma once

namespace sorel {

// The dataset in the setting current_datset, or -1, the one answer for no dataset: the
// setting's registered default, and what it reads as before the study database has registered
// its keys. Dataset ids start at 1.
int currentDatasetId();

} // namespace sorel
