#pragma once

class ConstrainTableModel;

// The design's constraint grids, chosen by study_type read at every call: the study-index grids
// for the single- and paired-release designs, the triple-release grids for the triple design,
// null for any other design. The caller owns the new model.
ConstrainTableModel* createConstrainSurvivalModel(int datasetId);
ConstrainTableModel* createConstrainCaptureModel(int datasetId);
