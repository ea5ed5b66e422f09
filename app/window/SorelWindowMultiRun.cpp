// The multi-run mode's side of the window: the loop itself is sorel::MultiRunController, which
// the window owns, starts from "Configure and Run" and serves as its host.
#include "app/window/SorelWindow.h"

#include "app/multirun/MultiRunController.h"
#include "app/multirun/MultiRunPlan.h"
#include "app/window/ReportExport.h"
#include "app/window/RunController.h"
#include "framework/mainwindow/Prompter.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "reports/export/UnwrittenFilesBox.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/AttributeGroupsController.h"

#include <utility>

// Lets the multi-run loop act on the window: the controller is given the window as its host, and
// most methods here pass a call on to the run control, the export or the framework's main window.
// createMultiRun has to come first, since showMultiRunWizard uses multiRun_ without a check. A
// change of attribute group goes through reapplyAttributeGroupSelection, which takes the new
// selection from selectionOfGroup and then calls the handler that onAttributeGroupsLoaded also
// ends with.
void SorelWindow::createMultiRun()
{
    // Made before the controller, which gets only the raw pointer; ownership stays with exporter_.
    exporter_ = std::make_unique<sorel::SorelExporter>();
    multiRun_ = new sorel::MultiRunController(dataMgr_, exporter_.get(), this, this);
}

void SorelWindow::showMultiRunWizard()
{
    multiRun_->showMultiRunWizard();
}

void SorelWindow::showBusyProgress(const QString& label)
{
    runControl_->showProgress(sorel::RunController::ProgressOwner::DataManager, label, true);
}

void SorelWindow::cancelProgress()
{
    runControl_->releaseProgress();
    zor::ZorMainWindow::cancelProgress();
}

void SorelWindow::warn(const QString& text)
{
    zor::ZorMainWindow::warn(text);
}

void SorelWindow::warning(const QString& text)
{
    // Qt::PlainText shows characters such as < and & literally instead of reading them as rich
    // text.
    zor::prompter().message(this, QMessageBox::Warning, programName_, text, QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}

void SorelWindow::showUnwrittenFiles(const QStringList& files, const QString& reason)
{
    sorel::showUnwrittenFiles(this, files, reason);
}

void SorelWindow::redrawExportedPlots(const QList<int>& plotKinds)
{
    export_->redrawExportedPlots(plotKinds);
}

void SorelWindow::whenReportsIdle(std::function<void()> step)
{
    // True means the run control has taken the step and calls it later, so it must not run here as
    // well. It is passed without a move because the false branch still needs it.
    if (!runControl_->defer(sorel::RunAction::Export, step))
        step();
}

void SorelWindow::reapplyAttributeGroupSelection(std::optional<int> activeGroup,
                                                 std::function<void()> refused)
{
    // The tags are the group's until the selection is stored again.
    if (activeGroup)
        appliedGroupSelection_ = selectionOfGroup(*activeGroup);
    // Kept with the window: the change may wait for the workers.
    groupSelectionRefused_ = std::move(refused);
    onAttributeGroupsSelectionChanged();
}

sorel::StoredGroupSelection SorelWindow::selectionOfGroup(int groupId)
{
    auto* model = sorel::ModelRegistry::get<sorel::AttributeGroupSelectionTableModel>(
        sorel::AttributeGroupSelectionModelKind, sorel::IfMissing::Create);
    // Without the model the applied selection is returned as it stands, so the caller's assignment
    // changes nothing.
    if (!model)
        return appliedGroupSelection_;
    AttributeGroupsController groups;
    // A single group brings its own attribute, while the pooled id takes the model's attribute and
    // all its groups. For example, group 7 of attribute 2 gives attribute 2 and {7}; pooled, with
    // the model on attribute 2 and groups 6, 7 and 8, gives {6, 7, 8}.
    const bool pooled = groupId == sorel::PooledGroupId;
    const int attribute = pooled ? model->attributeId() : groups.attributeId(groupId);
    const QList<int> chosen = pooled ? groups.groupIds(attribute) : QList<int>{groupId};
    return {attribute, model->choosing(appliedGroupSelection_.groups.toMap(), attribute, chosen)};
}
