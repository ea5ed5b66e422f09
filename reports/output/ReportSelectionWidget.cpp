/*
 * Shows the output tree with a folder field and two buttons, and tells the listener which
 * file-name prefix to export under. The constructor fills the fields, connects the signals and
 * then has the model load its ticks. From then on, edits raise changed_, and a press of the create
 * button emits the prefix and stores ticks and folder if the flag is up. The model pointer may be
 * null; the tree then stays empty and only the folder is stored.
 */
#include "reports/output/ReportSelectionWidget.h"

#include "framework/mainwindow/Prompter.h"
#include "reports/export/OutputFileName.h"
#include "reports/output/OutputSelectionModel.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>

namespace sorel {

ReportSelectionWidget::ReportSelectionWidget(OutputSelectionModel* model, QWidget* parent,
                                             Qt::WindowFlags flags)
    : QWidget(parent, flags), model_(model)
{
    ui.setupUi(this);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    createReportsButton_ = new QPushButton(tr("Create Reports"), this);
    createReportsButton_->setObjectName(QStringLiteral("createReportsButton"));
    doneButton_ = new QPushButton(tr("Done"), this);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    buttons->addWidget(createReportsButton_);
    buttons->addWidget(doneButton_);
    ui.verticalLayout_2->addLayout(buttons);

    ui.treeView->setModel(model_);
    ui.treeView->expandAll();
    // Called directly so that prefix() has a dataset name before the first datasetChanged signal
    // arrives.
    onDatasetChanged();
    ui.directoryLineEdit->setText(
        SorelSettings::instance()->directory(ReportsDirectoryKey, false));

    connect(ui.directoryToolButton, &QToolButton::clicked, this,
            &ReportSelectionWidget::onDirectoryTool);
    connect(createReportsButton_, &QPushButton::clicked, this,
            &ReportSelectionWidget::onCreateReports);
    if (model_) {
        connect(model_, &QAbstractItemModel::dataChanged, this,
                &ReportSelectionWidget::onDataChanged);
        connect(model_, &OutputSelectionModel::datasetChanged, this,
                &ReportSelectionWidget::onDatasetChanged);
        // The tree is rebuilt inside a model reset; show it whole again.
        connect(model_, &QAbstractItemModel::modelReset, ui.treeView, &QTreeView::expandAll);
        // Loading comes after the connections, so a reset or change signalled while loading
        // already reaches the tree and the slots.
        model_->loadSelection();
    }
}

QString ReportSelectionWidget::prefix() const
{
    return outputPrefix(ui.directoryLineEdit->text(), datasetBaseName_);
}

void ReportSelectionWidget::onCreateReports()
{
    // The request goes out on every press; the early return below skips only the storing.
    emit exportRequested(prefix());
    if (!changed_)
        return;
    if (model_)
        model_->saveSelection();
    SorelSettings::instance()->setValue(ReportsDirectoryKey, ui.directoryLineEdit->text());
    changed_ = false;
}

void ReportSelectionWidget::onDirectoryTool()
{
    const QString folder =
        zor::prompter().existingDirectory(this, tr("Select Output Directory"), QString());
    // An empty path means no folder was chosen, so the field and the flag keep their values.
    if (folder.isEmpty())
        return;
    ui.directoryLineEdit->setText(folder);
    changed_ = true;
}

void ReportSelectionWidget::onDataChanged(const QModelIndex& topLeft,
                                          const QModelIndex& bottomRight)
{
    // Only changes that touch column 0 count: a range over columns 0 to 2 raises the flag, one
    // over columns 1 to 2 does not.
    if (topLeft.column() == 0 || bottomRight.column() == 0)
        changed_ = true;
}

void ReportSelectionWidget::onDatasetChanged()
{
    datasetBaseName_ = datasetBaseName(currentDatasetId());
}

} // namespace sorel
