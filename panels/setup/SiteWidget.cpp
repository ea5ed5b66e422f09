/*
 * Binds a site table to the set-up panel sequence: the model tracks its own modifications, Apply
 * saves it before announcing the change, and an allowed close reverts it.
 */
#include "panels/setup/SiteWidget.h"

#include "panels/models/SiteSelectionTableModel.h"

SiteWidget::SiteWidget(SiteSelectionTableModel* model) : SetUpPanel(true), model_(model)
{
    setupUi(this);
    tableView_->setModel(model_);
    connect(model_, &QAbstractItemModel::dataChanged, this, &SiteWidget::onModelDataChanged);
    description_->setText(QStringLiteral("Select the active sites."));
    initButtons(applyButton_, doneButton_);
}

bool SiteWidget::hasUnappliedChanges() const
{
    return model_->isModified();
}

void SiteWidget::apply()
{
    model_->save();
    emit activeSitesChanged();
}

void SiteWidget::discardEdits()
{
    model_->revert();
}
