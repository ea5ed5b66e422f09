/*
 * Keeps two grids of check marks, survival and capture, each with its own model and its own
 * setting. The constructor loads both from the settings; later edits change only the models, and
 * each change re-evaluates the shared Apply button against both settings. Apply stores the two
 * maps and then emits constraintsChanged() once.
 */
#include "panels/setup/ConstrainParamsWidget.h"

#include "panels/models/ConstrainTableModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QHeaderView>

namespace {

QVariantMap stored(int key)
{
    return SorelSettings::instance()->value(key).toMap();
}

void showGrid(QTableView* view, ConstrainTableModel* model)
{
    view->setModel(model);
    // Rows are sized once here, while the header mode keeps the columns fitted as their contents
    // change.
    view->resizeRowsToContents();
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

ConstrainParamsWidget::ConstrainParamsWidget(ConstrainTableModel* survivalModel,
                                             ConstrainTableModel* captureModel)
    : SetUpPanel(false), survivalModel_(survivalModel), captureModel_(captureModel)
{
    setupUi(this);
    // Loaded before dataChanged is connected: a slot running now would reach refreshButtons()
    // while the base still has no Apply button.
    survivalModel_->setCheckMap(stored(sorel::ConstrainSurvivalParamsKey));
    captureModel_->setCheckMap(stored(sorel::ConstrainCaptureParamsKey));
    showGrid(survivalTableView_, survivalModel_);
    showGrid(captureTableView_, captureModel_);
    connect(survivalModel_, &QAbstractItemModel::dataChanged, this,
            &ConstrainParamsWidget::onSurvivalModelDataChanged);
    connect(captureModel_, &QAbstractItemModel::dataChanged, this,
            &ConstrainParamsWidget::onCaptureModelDataChanged);
    captureDescription_->setText(QStringLiteral(
        "Check the box next to a capture estimate to fix the capture parameter at 1.0."));
    initButtons(applyButton_, doneButton_);
}

bool ConstrainParamsWidget::hasUnappliedChanges() const
{
    return survivalModel_->differsFrom(stored(sorel::ConstrainSurvivalParamsKey)) ||
           captureModel_->differsFrom(stored(sorel::ConstrainCaptureParamsKey));
}

void ConstrainParamsWidget::onSurvivalModelDataChanged(const QModelIndex&, const QModelIndex&)
{
    refreshButtons();
}

void ConstrainParamsWidget::onCaptureModelDataChanged(const QModelIndex&, const QModelIndex&)
{
    refreshButtons();
}

void ConstrainParamsWidget::apply()
{
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::ConstrainSurvivalParamsKey,
                       QVariant(survivalModel_->checkMapAsVariantMap()));
    settings->setValue(sorel::ConstrainCaptureParamsKey,
                       QVariant(captureModel_->checkMapAsVariantMap()));
    // Comes after both writes, so a receiver reading the settings sees the two grids in step.
    emit constraintsChanged();
}
