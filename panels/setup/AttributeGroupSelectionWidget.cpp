/*
 * Lets the user pick an attribute and tick its groups, with edits held in the combo box and the
 * group model until Apply. A combo change points the group model at the new attribute; combo
 * changes and model edits both end in refreshButtons(), which recomputes the buttons and the
 * select-all box. Apply saves the groups, then the attribute, then emits selectionChanged(). The
 * constructor and discardEdits() load their state through updateWidget(), which also writes the
 * attribute setting.
 */
#include "panels/setup/AttributeGroupSelectionWidget.h"

#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>

AttributeGroupSelectionWidget::AttributeGroupSelectionWidget(
    sorel::AttributeGroupSelectionTableModel* groupModel, sorel::AttributesController* attributes)
    : SetUpPanel(true), groupModel_(groupModel), attributes_(attributes)
{
    setupUi(this);
    // The form serves the multi-run wizard too, so the panel adds its own buttons.
    auto* buttonsLayout = new QHBoxLayout;
    buttonsLayout->setObjectName(QStringLiteral("buttonsLayout_"));
    buttonsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    applyButton_ = new QPushButton(QStringLiteral("Apply"), this);
    applyButton_->setObjectName(QStringLiteral("applyButton_"));
    restButton_ = new QPushButton(QStringLiteral("Reset"), this);
    restButton_->setObjectName(QStringLiteral("restButton_"));
    doneButton_ = new QPushButton(QStringLiteral("Done"), this);
    doneButton_->setObjectName(QStringLiteral("doneButton_"));
    buttonsLayout->addWidget(applyButton_);
    buttonsLayout->addWidget(restButton_);
    buttonsLayout->addWidget(doneButton_);
    verticalLayout->addLayout(buttonsLayout);

    tableView_->setModel(groupModel_);
    connect(groupModel_, &QAbstractItemModel::dataChanged, this,
            &AttributeGroupSelectionWidget::onModelDataChanged);
    // The model is attached before the signal is connected, so a row the combo selects on its own
    // here does not reach onAttributeSelected().
    attributeComboBox_->setModel(attributes_);
    connect(attributeComboBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AttributeGroupSelectionWidget::onAttributeSelected);
    initButtons(applyButton_, doneButton_);
    restButton_->setEnabled(false);
    connect(restButton_, &QPushButton::clicked, this,
            &AttributeGroupSelectionWidget::onResetButtonClicked);
    // Set before the connection below, otherwise it could run setAllSelected() on the model.
    selectAllCheckBox_->setChecked(groupModel_->allSelected());
    connect(selectAllCheckBox_, &QCheckBox::stateChanged, this,
            &AttributeGroupSelectionWidget::onSelectAllCheckBoxStateChanged);
    updateWidget();
}

int AttributeGroupSelectionWidget::comboAttributeId() const
{
    return attributes_ ? attributes_->idAt(attributeComboBox_->currentIndex()) : -1;
}

bool AttributeGroupSelectionWidget::groupsChanged() const
{
    return groupModel_->isModified();
}

bool AttributeGroupSelectionWidget::attributeChanged() const
{
    return comboAttributeId() !=
           SorelSettings::instance()->value(sorel::SelectedAttributeKey).toInt();
}

bool AttributeGroupSelectionWidget::hasUnappliedChanges() const
{
    return groupsChanged() || attributeChanged();
}

void AttributeGroupSelectionWidget::refreshButtons()
{
    const bool mapChanged = groupsChanged();
    applyButton_->setEnabled(mapChanged || attributeChanged());
    // Reset undoes group edits only, so a changed attribute alone enables Apply but not Reset.
    restButton_->setEnabled(mapChanged);
    // Without the blocker the box would act on the model: with three groups ticked and one then
    // unticked, allSelected() turns false, the box clears, and onSelectAllCheckBoxStateChanged()
    // would untick the other two.
    const QSignalBlocker blocker(selectAllCheckBox_);
    selectAllCheckBox_->setChecked(groupModel_->allSelected());
}

void AttributeGroupSelectionWidget::onSelectAllCheckBoxStateChanged(int state)
{
    if (state == Qt::Checked)
        groupModel_->setAllSelected(true);
    else if (state == Qt::Unchecked)
        groupModel_->setAllSelected(false);
}

void AttributeGroupSelectionWidget::onAttributeSelected(int row)
{
    if (row != -1)
        groupModel_->setAttributeId(attributes_->idAt(row));
    refreshButtons();
}

void AttributeGroupSelectionWidget::onResetButtonClicked(bool)
{
    groupModel_->revert();
    refreshButtons();
}

void AttributeGroupSelectionWidget::apply()
{
    restButton_->setEnabled(false);
    groupModel_->save();
    SorelSettings::instance()->setValue(sorel::SelectedAttributeKey, comboAttributeId());
    // Emitted after both settings are set, so a receiver that reads them finds the new pair.
    emit selectionChanged();
}

void AttributeGroupSelectionWidget::discardEdits()
{
    updateWidget();
}

void AttributeGroupSelectionWidget::updateWidget()
{
    SorelSettings* settings = SorelSettings::instance();
    const int dataset = sorel::currentDatasetId();
    const int stored = settings->value(sorel::SelectedAttributeKey).toInt();
    int chosen = -1;
    if (attributes_) {
        attributes_->setDatasetId(dataset);
        const QMap<int, QString> available = attributes_->attributes(-1);
        // A stored id of 7 with attributes 2 and 5 available falls back to 2, the lowest key; with
        // none available, chosen stays -1.
        if (available.contains(stored))
            chosen = stored;
        else if (!available.isEmpty())
            chosen = available.firstKey();
        const int row = attributes_->rowOf(chosen);
        if (row != -1) {
            // Blocked because onAttributeSelected() would set the attribute before the group model
            // has the new dataset; both are set in order below.
            const QSignalBlocker blocker(attributeComboBox_);
            attributeComboBox_->setCurrentIndex(row);
        }
    }
    if (chosen != -1 && groupModel_) {
        groupModel_->setDatasetId(dataset);
        groupModel_->setAttributeId(chosen);
        // An invalid value means there are no stored groups to revert to, so even the stored
        // attribute then starts with checkAll().
        if (chosen == stored && settings->value(groupModel_->settingsKey()).isValid())
            groupModel_->revert();
        else
            groupModel_->checkAll();
        refreshButtons();
    }
    settings->setValue(sorel::SelectedAttributeKey, chosen);
}
