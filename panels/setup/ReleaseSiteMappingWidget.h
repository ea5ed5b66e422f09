#pragma once

#include "panels/setup/SetUpPanel.h"

#include "ui_ReleaseSiteMappingWidget.h"

class QCheckBox;
class ReleaseSiteMappingModel;

// "Select Release Site Roles": which release plays which role of the design and, in a
// single-release study, whether the release is a virtual one. Apply stores both and announces
// them, so the main window writes the roles to the study database.
class ReleaseSiteMappingWidget : public SetUpPanel, public Ui_ReleaseSiteMappingWidget {
    Q_OBJECT

public:
    explicit ReleaseSiteMappingWidget(ReleaseSiteMappingModel* model);

    // The grid differs from release_site_mapping, or the box from using_virtual_release.
    bool hasUnappliedChanges() const override;
    // "Define virtual release"; null unless the panel was built in a single-release study.
    QCheckBox* virtualCheckBox() const { return virtualCheckBox_; }

public slots:
    void onVirtualCheckBoxClicked();

signals:
    void releaseMappingChanged();

protected:
    void apply() override;
    // The stored check map and, in a single-release study, the stored virtual-release flag:
    // the role column and the box show the stored choice again.
    void discardEdits() override;

private slots:
    // The box shows the model's role column ("V1" checked, "R1" not).
    void showModelRoleColumn();

private:
    ReleaseSiteMappingModel* model_;
    QCheckBox* virtualCheckBox_ = nullptr;
};
