#pragma once

#include <QStringList>

namespace sorel {

class DataMgr;

// Creates the set-up models the data manager and the report runner read
// (AttributeGroupSelectionModelKind, CommonParamModelKind, TagLifeWidgetModelKind) on the
// calling thread, the GUI thread, so that no worker ever creates a model. Kinds not yet
// registered stay absent.
void createWorkerModels();

// Hands the fitted survival functions of the tag-life list model (TagLifeWidgetModelKind, created
// when missing) to the data manager, which keeps copies and deletes the results built from its
// previous curves. Called only before a start that runs the estimation-dependency stage, which
// would otherwise build the correction from stale curves; never before one that only fits or
// bootstraps the correction it has. Returns the names of the tag-life datasets used by the bins
// of the dataset whose chosen curve could not be fitted, in id order: the correction leaves
// them out.
QStringList handOverSurvivalFunctions(DataMgr* dataMgr, int datasetId);

// The number of tag-life datasets the tag-life list model holds (one row each), 0 when the
// model is not cached; the model is not created here.
int cachedTagLifeDatasetCount();

} // namespace sorel
