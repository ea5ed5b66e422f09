/*
 * Edits pass from the table view straight into the model, which also answers whether anything is
 * unapplied; apply saves the model before it emits the signal, so directly connected slots run
 * after the save.
 */
#include "panels/setup/TagLifeGroupMappingWidget.h"

#include "panels/models/TagLifeGroupMappingModel.h"

TagLifeGroupMappingWidget::TagLifeGroupMappingWidget(TagLifeGroupMappingModel* model)
    : SetUpPanel(true), model_(model)
{
    setupUi(this);
    tableView_->setModel(model_);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            &TagLifeGroupMappingWidget::onModelDataChanged);
    initButtons(applyButton_, doneButton_);
}

bool TagLifeGroupMappingWidget::hasUnappliedChanges() const
{
    return model_->isModified();
}

void TagLifeGroupMappingWidget::apply()
{
    model_->save();
    emit tagLifeGroupMappingChanged();
}

void TagLifeGroupMappingWidget::discardEdits()
{
    model_->revert();
}
