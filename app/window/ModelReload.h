#pragma once

namespace sorel {

class DataMgr;

// The table models behind the set-up panels, reloaded for the current dataset. GUI thread
// only; kinds without a cached model, or with nothing to reload, are left alone.

// Reloads the cached model of the kind for the dataset (the window's current one): the
// attribute-group selections also take the selected attribute, the constraint models the data
// manager's CJS estimates. Creates nothing.
void reloadModel(int kind, int dataset, const DataMgr* dataMgr);
// Removes the stored constraints of the cached constraint models and reloads them from the
// emptied settings.
void resetConstraintSettings();

} // namespace sorel
