/*
 * Shows a grid of check marks and stores it as one map setting on Apply. Model edits reach
 * refreshButtons() through onModelDataChanged(), and closing neither prompts nor discards, because
 * the base is built with false.
 */
#include "panels/setup/CommonParametersWidget.h"

#include "panels/models/CommonParamTableModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

CommonParametersWidget::CommonParametersWidget(CommonParamTableModel* model)
    : SetUpPanel(false), model_(model)
{
    setupUi(this);
    tableView_->setModel(model_);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            &CommonParametersWidget::onModelDataChanged);
    description_->setText(QStringLiteral("Check the box next to a site to equate the given "
                                         "parameter across releases at and below the site."));
    initButtons(applyButton_, doneButton_);
}

bool CommonParametersWidget::hasUnappliedChanges() const
{
    const QVariantMap stored = SorelSettings::instance()->value(sorel::CommonParamsKey).toMap();
    // Both sides go through the same conversion, so check maps are compared and not raw variants.
    return SorelTableModel::checkMapFromVariantMap(model_->shownCheckMap()) !=
           SorelTableModel::checkMapFromVariantMap(stored);
}

void CommonParametersWidget::apply()
{
    // Must come before the map is read for storing, or the hidden marks would be saved too.
    model_->uncheckNonEditable();
    SorelSettings::instance()->setValue(sorel::CommonParamsKey,
                                        QVariant(model_->checkMapAsVariantMap()));
    emit commonParametersChanged();
}
