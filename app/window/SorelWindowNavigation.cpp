// The window's side of its menus, actions and navigation items (built and enabled by
// sorel::WindowActions): the enabling by data state and around runs, what activating an item
// does, and the context menu of the tag-life dataset items.
#include "app/window/SorelWindow.h"

#include "app/window/WindowActions.h"
#include "framework/mainwindow/NavPanelView.h"
#include "framework/mainwindow/Prompter.h"

#include <QMenu>

// Turns an activated navigation item into a report, a sub-window or a command, and keeps the
// enabled state of the items in step with the data. The ids and the rules belong to actions_; the
// methods here ask it and then act on the window. updateNav applies the rules to the current
// state, while setBusy switches the actions and the sub-windows together and, once the work is
// over, comes back through updateNav.
void SorelWindow::createNavItems()
{
    actions_->createNavItems();
}

void SorelWindow::updateNav()
{
    // The state is read anew on each call, so code that changes the data has to call updateNav for
    // the items to follow.
    actions_->enableByRules(actions_->readState());
    zor::ZorMainWindow::updateNav();
}

void SorelWindow::setActionsEnabled(bool on)
{
    actions_->setEnabled(on);
    // After a run the rules decide again.
    if (on) {
        updateNav();
        navView()->expandAll();
    } else {
        // The base class is called directly, because this class's updateNav would apply the rules
        // and could enable items again during the run.
        zor::ZorMainWindow::updateNav();
    }
}

void SorelWindow::setBusy(bool busy)
{
    setActionsEnabled(!busy);
    setSubWindowsEnabled(!busy);
}

void SorelWindow::updateTagLifeNavItems()
{
    actions_->updateTagLifeItems();
}

void SorelWindow::updatePrintActions()
{
    actions_->updatePrintActions();
}

void SorelWindow::onSubWindowActivated(QMdiSubWindow* sub)
{
    actions_->enablePrintingFor(sub);
}

void SorelWindow::onNavItemDoubleClicked(int id)
{
    // The id is tried as a report, then as a sub-window, then as a command; the first match ends
    // the search, and an id that fits none does nothing.
    if (const std::optional<int> kind = actions_->reportOf(id)) {
        openReport(*kind);
        return;
    }
    if (const std::optional<zor::SubWindowKey> w = actions_->subWindowOf(id)) {
        if (!subWindow(*w))
            createWindow(*w);
        // Runs for a new and for an existing sub-window alike, so a reopened panel is refreshed
        // before it is shown.
        updateWidget(*w);
        // Looked up again because createWindow returns nothing to tell whether the sub-window now
        // exists.
        if (subWindow(*w))
            showSubWindow(*w);
        actions_->setPrintActionsEnabled(actions_->offersPrinting(*w));
        return;
    }
    switch (id) {
    case LoadCaptureHistoryNav:
        loadDataFile(static_cast<int>(sorel::RunType::CaptureHistoryLoad));
        break;
    case LoadAttributeGroupNav:
        loadDataFile(static_cast<int>(sorel::RunType::AttributeGroupLoad));
        break;
    case LoadTagLifeNav:
        loadDataFile(static_cast<int>(sorel::RunType::TagLifeLoad));
        break;
    case CalcTagCorrectionNav:
        calculateTagCorrectionTable();
        break;
    case ComputeNav:
        estimate();
        break;
    case FullVarianceNav:
        estimateFullVariance();
        break;
    case ConfigureAndRunNav:
        showMultiRunWizard();
        break;
    default:
        break;
    }
}

void SorelWindow::onNavContextMenuRequested(const QPoint& pos)
{
    const QModelIndex index = navView()->indexAt(pos);
    if (!index.isValid())
        return;
    // The cast relies on the navigation model keeping a NavPanelItem pointer in its indexes. Items
    // that are not tag-life datasets give no id and get no menu.
    const std::optional<int> tagLifeId =
        actions_->tagLifeDatasetOf(static_cast<zor::NavPanelItem*>(index.internalPointer()));
    if (!tagLifeId)
        return;
    QMenu popup(this);
    QAction* remove = popup.addAction(QStringLiteral("delete"));
    // Reached only when the delete action itself was chosen; another outcome leaves the data
    // alone.
    if (zor::prompter().popupMenu(&popup, navView()->viewport()->mapToGlobal(pos)) == remove)
        onDeleteTagLifeData(*tagLifeId);
}
