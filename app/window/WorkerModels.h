#pragma once

namespace sorel {

class DataMgr;

// Creates the set-up models the data manager and the report runner read (kinds 1, 2 and 10) on
// the calling thread, the GUI thread, so that no worker ever creates a model. Kinds not yet
// registered stay absent.
void createWorkerModels();

// Hands the fitted survival functions of the tag-life list model (kind 10, created when missing)
// to the data manager, which keeps copies and deletes the results built from its previous
// curves. Called only before a start that runs the
// estimation-dependency stage, which would otherwise build the correction from stale curves;
// never before one that only fits or bootstraps the correction it has.
void handOverSurvivalFunctions(DataMgr* dataMgr);

// The number of tag-life datasets the tag-life list model holds (one row each), 0 when the
// model is not cached; the model is not created here.
int cachedTagLifeDatasetCount();

} // namespace sorel
