#pragma once

#include "panels/setup/SetUpPanel.h"

#include "ui_AttributeGroupSelectionWidget.h"

namespace sorel {
class AttributeGroupSelectionTableModel;
class AttributesController;
} // namespace sorel

// "Attribute Group Selection": the attribute whose groups split the tags, and which of its
// groups take part in the analysis. Apply stores the groups under the model's key and the
// attribute under selected_attribute, and announces the choice.
class AttributeGroupSelectionWidget : public SetUpPanel, public Ui_AttributeGroupSelectionWidget {
    Q_OBJECT

public:
    AttributeGroupSelectionWidget(sorel::AttributeGroupSelectionTableModel* groupModel,
                                  sorel::AttributesController* attributes);

    // The groups differ from their setting, or the combo's attribute from selected_attribute.
    bool hasUnappliedChanges() const override;
    // Reloads the attribute choice and the groups for the current dataset: the stored attribute
    // when the dataset has it (with the stored groups), else its first attribute with every
    // group selected; stores the attribute chosen (-1 without any).
    void updateWidget() override;

    QPushButton* applyButton_ = nullptr;
    QPushButton* restButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;

public slots:
    void onResetButtonClicked(bool checked = false);
    void onSelectAllCheckBoxStateChanged(int state);
    void onAttributeSelected(int row);

signals:
    void selectionChanged();

protected:
    void refreshButtons() override;
    void apply() override;
    void discardEdits() override;

private:
    bool groupsChanged() const;
    bool attributeChanged() const;
    int comboAttributeId() const;

    sorel::AttributeGroupSelectionTableModel* groupModel_;
    sorel::AttributesController* attributes_;
};
