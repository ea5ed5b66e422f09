#pragma once

#include "ui_AttributeGroupSelectionWidget.h"

#include <QModelIndex>
#include <QWizardPage>

namespace sorel {
class AttributeGroupSelectionTableModel;
class AttributesController;
} // namespace sorel

namespace multi_run_wizard {

// The wizard's first page: the attribute and its groups for which separate runs are made, on
// the form of the attribute-group panel. Choices change only the models; the wizard stores them.
class AttributeGroupSelectionPage : public QWizardPage {
    Q_OBJECT

public:
    // Neither model owned; either may be null.
    AttributeGroupSelectionPage(sorel::AttributeGroupSelectionTableModel* groups,
                                sorel::AttributesController* attributes, QWidget* parent = nullptr);

    int nextId() const override { return 1; }
    // The attribute whose groups are shown; -1 when none.
    int attributeId() const { return attributeId_; }

    Ui_AttributeGroupSelectionWidget ui;

public slots:
    void onSelectAllCheckBoxStateChanged(int state);
    void onModelDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onAttributeSelected(int row);

private:
    // Shows the attribute stored for the multi-run mode (else the dataset's first) and its
    // stored group checks (else every group checked).
    void loadAttributes();
    void showAllSelected();

    sorel::AttributeGroupSelectionTableModel* groups_;
    sorel::AttributesController* attributes_;
    int attributeId_ = -1;
};

} // namespace multi_run_wizard
