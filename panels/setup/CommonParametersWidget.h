#pragma once

#include "panels/setup/SetUpPanel.h"

#include "ui_CommonParametersWidget.h"

class CommonParamTableModel;

// "Equate Parameters Across Releleases": which parameters are common to all releases. Apply
// writes common_params, which the next estimation reads, and announces it: the fit of the
// earlier grid is out of date. Closing keeps unapplied edits.
class CommonParametersWidget : public SetUpPanel, public Ui_CommonParametersWidget {
    Q_OBJECT

public:
    explicit CommonParametersWidget(CommonParamTableModel* model);

    // Compares only the marks the user can see: a spread onto a cell without a check box is
    // dropped at Apply, so it is no change.
    bool hasUnappliedChanges() const override;

signals:
    void commonParametersChanged();

protected:
    // Drops the marks of cells without a check box, then stores the grid: a mark the user can
    // neither see nor clear never reaches the estimates.
    void apply() override;

private:
    CommonParamTableModel* model_;
};
