/*
 * Shows the output selection model as a tree of tickable reports and plots, with the folder they
 * go to. The model holds the ticks: its signals lead to one slot that shows or hides the hint and
 * emits completeChanged, on which the wizard asks isComplete again. The dataset's name is cached
 * when the dataset changes and joined with the folder field's text only when a prefix is asked
 * for.
 */
#include "app/multirun/ReportSelectionPage.h"

#include "framework/mainwindow/Prompter.h"
#include "reports/export/OutputFileName.h"
#include "reports/output/OutputSelectionModel.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QLabel>

namespace multi_run_wizard {

ReportSelectionPage::ReportSelectionPage(sorel::OutputSelectionModel* model, QWidget* parent)
    : QWizardPage(parent), model_(model),
      noOutputLabel_(new QLabel(tr("Tick at least one report or graph: a run without one "
                                   "writes nothing.")))
{
    ui.setupUi(this);
    noOutputLabel_->setWordWrap(true);
    // The label was made without a parent; inserting it into the form's layout gives it one, which
    // then deletes it.
    ui.verticalLayout_2->insertWidget(1, noOutputLabel_);
    setTitle(tr("Select Output Types"));
    setSubTitle(
        tr("These reports and/or graphs will be automatically output to the defined folder."));
    ui.treeView->setModel(model_);
    ui.treeView->expandAll();
    // Called directly, since the connection below only reports later changes and is not made
    // without a model.
    onDatasetChanged();
    const QString folder = SorelSettings::instance()->directory(sorel::ReportsDirectoryKey, false);
    // An empty path is not tested, because QDir would take it for the working directory.
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);
    ui.directoryLineEdit->setText(folder);
    connect(ui.directoryToolButton, &QToolButton::clicked, this,
            &ReportSelectionPage::onDirectoryTool);
    if (model_) {
        connect(model_, &sorel::OutputSelectionModel::datasetChanged, this,
                &ReportSelectionPage::onDatasetChanged);
        // The tree is rebuilt inside a model reset; show it whole again.
        connect(model_, &QAbstractItemModel::modelReset, ui.treeView, &QTreeView::expandAll);
        // Ticks and the groups' availability arrive as data changes, a new tree as a reset.
        connect(model_, &QAbstractItemModel::dataChanged, this,
                &ReportSelectionPage::onSelectionChanged);
        connect(model_, &QAbstractItemModel::modelReset, this,
                &ReportSelectionPage::onSelectionChanged);
        // Loaded after the connections are made, so that any signal of the load already reaches
        // the tree and this page.
        model_->loadSelection();
    }
    // Gives the hint its first state even when there is no model to send a signal.
    onSelectionChanged();
}

bool ReportSelectionPage::isComplete() const
{
    return model_ && !(model_->selectedReports().isEmpty() && model_->selectedPlots().isEmpty());
}

void ReportSelectionPage::onSelectionChanged()
{
    noOutputLabel_->setVisible(!isComplete());
    emit completeChanged();
}

QString ReportSelectionPage::outputPrefix() const
{
    return sorel::outputPrefix(ui.directoryLineEdit->text(), datasetBaseName_);
}

void ReportSelectionPage::onDirectoryTool()
{
    const QString folder =
        zor::prompter().existingDirectory(this, tr("Select Output Directory"), QString());
    // An empty answer keeps the folder already in the field.
    if (!folder.isEmpty())
        ui.directoryLineEdit->setText(folder);
}

void ReportSelectionPage::onDatasetChanged()
{
    datasetBaseName_ = sorel::datasetBaseName(sorel::currentDatasetId());
}

} // namespace multi_run_wizard
