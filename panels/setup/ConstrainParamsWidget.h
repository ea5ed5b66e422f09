#pragma once

#include "panels/setup/SetUpPanel.h"

#include "ui_ConstrainParamsWidget.h"

class ConstrainTableModel;

// "Constrain Parameters": the survival and capture grids of current estimates in which the user
// marks the parameters the modeled estimation constrains. A new panel starts from the applied
// marks; Apply writes both settings and announces it (the fit of the earlier marks is out of
// date); closing keeps unapplied edits.
class ConstrainParamsWidget : public SetUpPanel, public Ui_ConstrainParamsWidget {
    Q_OBJECT

public:
    ConstrainParamsWidget(ConstrainTableModel* survivalModel, ConstrainTableModel* captureModel);

    // Either grid differs from its setting.
    bool hasUnappliedChanges() const override;

signals:
    void constraintsChanged();

public slots:
    void onSurvivalModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onCaptureModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    void apply() override;

private:
    ConstrainTableModel* survivalModel_;
    ConstrainTableModel* captureModel_;
};
