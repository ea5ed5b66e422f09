#pragma once

#include "panels/models/ConstrainTableModel.h"

// The constraint grids of the single- and paired-release designs. Rows are reaches and columns
// design releases, both taken from the study index as it stood at its last refresh; the
// dataset id given at construction never changes, and a grid built without a dataset (-1)
// never shows estimates.

// Rows "Release to <first site>", then "<site> to <next site>"; cells survival and its error.
class ConstrainSurvivalTableModel : public ConstrainTableModel {
    Q_OBJECT

public:
    explicit ConstrainSurvivalTableModel(int datasetId);

    void setDatasetId(int datasetId) override;
    void setEstimates(const sorel::Estimates* estimates) override;
};

// Rows the detection sites, the last followed by " Survival*Capture" (lambda, the final
// product); cells capture (or lambda) and its error.
class ConstrainCaptureTableModel : public ConstrainTableModel {
    Q_OBJECT

public:
    explicit ConstrainCaptureTableModel(int datasetId);

    void setDatasetId(int datasetId) override;
    void setEstimates(const sorel::Estimates* estimates) override;
};
