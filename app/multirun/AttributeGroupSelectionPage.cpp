/*
 * Lets the user pick an attribute and check the groups that each get a run. The constructor
 * attaches the two models to the widgets, restores the stored choice and only then connects the
 * slots. From there a new attribute row reloads the group model, and the "select all" box and the
 * group checks follow each other, with signals blocked in one direction so that they do not loop.
 * Either model may be null, which leaves its part of the page empty.
 */
#include "app/multirun/AttributeGroupSelectionPage.h"

#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "studydb/queries/AttributeGroupsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QSignalBlocker>

namespace multi_run_wizard {

AttributeGroupSelectionPage::AttributeGroupSelectionPage(
    sorel::AttributeGroupSelectionTableModel* groups, sorel::AttributesController* attributes,
    QWidget* parent)
    : QWizardPage(parent), groups_(groups), attributes_(attributes)
{
    ui.setupUi(this);
    ui.infoLabel_->hide();
    setTitle(tr("Select Groups for the Run"));
    setSubTitle(tr("A separate run will be processed for each selected group."));
    ui.tableView_->setModel(groups_);
    // Group names come from the input: show them whole, whichever attribute is shown.
    if (groups_)
        connect(groups_, &QAbstractItemModel::modelReset, ui.tableView_,
                &QTableView::resizeColumnsToContents);
    ui.attributeComboBox_->setModel(attributes_);
    loadAttributes();
    ui.tableView_->resizeColumnsToContents();
    showAllSelected();
    // Connected only after the initial load: attaching the model and setting the row can change
    // the combo box's index, and onAttributeSelected() would then select all groups over the
    // stored checks.
    connect(ui.selectAllCheckBox_, &QCheckBox::stateChanged, this,
            &AttributeGroupSelectionPage::onSelectAllCheckBoxStateChanged);
    if (groups_)
        connect(groups_, &QAbstractItemModel::dataChanged, this,
                &AttributeGroupSelectionPage::onModelDataChanged);
    connect(ui.attributeComboBox_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AttributeGroupSelectionPage::onAttributeSelected);
}

void AttributeGroupSelectionPage::loadAttributes()
{
    SorelSettings* settings = SorelSettings::instance();
    const int dataset = sorel::currentDatasetId();
    if (!attributes_)
        return;
    attributes_->setDatasetId(dataset);
    // The stored attribute counts only if this dataset has it. With 5 stored and attributes 2 and
    // 3 in the dataset, the result is 2, the smallest key of the map; with no attributes it is -1
    // and the group model is left alone.
    const QVariant stored = settings->value(sorel::SelectedMultiRunAttributeKey);
    int attribute = stored.isValid() ? stored.toInt() : -1;
    const QMap<int, QString> datasetAttributes = attributes_->attributes(dataset);
    if (!datasetAttributes.contains(attribute))
        attribute = datasetAttributes.isEmpty() ? -1 : datasetAttributes.firstKey();
    settings->setValue(sorel::SelectedMultiRunAttributeKey, attribute);
    attributeId_ = attribute;
    {
        const QSignalBlocker blocker(ui.attributeComboBox_);
        ui.attributeComboBox_->setCurrentIndex(attributes_->rowOf(attribute));
    }
    if (attribute == -1 || !groups_)
        return;
    groups_->setDatasetId(dataset);
    groups_->setAttributeId(attribute);
    if (settings->value(sorel::SelectedMultiRunAttributeGroupsKey).isValid())
        groups_->revert();
    else
        groups_->checkAll();
}

// The box is checked only when there is at least one group and all are selected, so an empty list
// shows it unchecked. Without the blocker, unchecking one group would uncheck the box, whose slot
// would then uncheck every other group.
void AttributeGroupSelectionPage::showAllSelected()
{
    const QSignalBlocker blocker(ui.selectAllCheckBox_);
    ui.selectAllCheckBox_->setChecked(groups_ && groups_->rowCount() > 0 && groups_->allSelected());
}

void AttributeGroupSelectionPage::onAttributeSelected(int row)
{
    AttributeGroupsController().setAllSelected(true);
    if (!attributes_)
        return;
    // Kept in step with the row shown, because the wizard stores this id together with the checked
    // groups.
    attributeId_ = attributes_->idAt(row);
    if (groups_)
        groups_->setAttributeId(attributeId_);
    // Refreshed directly, since a model that resets emits modelReset and not dataChanged, the
    // signal that otherwise updates the box.
    showAllSelected();
}

void AttributeGroupSelectionPage::onSelectAllCheckBoxStateChanged(int state)
{
    // A partial state names no single value to give all the groups, so it changes nothing.
    if (!groups_ || state == Qt::PartiallyChecked)
        return;
    groups_->setAllSelected(state == Qt::Checked);
}

void AttributeGroupSelectionPage::onModelDataChanged(const QModelIndex&, const QModelIndex&)
{
    showAllSelected();
}

} // namespace multi_run_wizard
