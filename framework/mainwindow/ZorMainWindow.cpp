/*
 * Builds the main window of a multiple-document program: menus, a navigation tree, an output pane
 * and a central area of sub-windows. What is created is filed in maps by id, mostly as QPointer,
 * so a lookup turns null once the object is deleted elsewhere. Background work runs in m_runner,
 * whose signals reach virtual handlers that drive the progress dialog and the output pane. A
 * report id leads to a sub-window id, and the report has to go before its sub-window does.
 * Double-clicking a tree item triggers it as an action, which calls the slot it was created with.
 */
#include "framework/mainwindow/ZorMainWindow.h"

#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/NavPanelModel.h"
#include "framework/mainwindow/NavPanelView.h"
#include "framework/mainwindow/Prompter.h"
#include "framework/report/QtRTextWidget.h"
#include "framework/report/QtReport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalMapper>

namespace zor {

namespace {

// The updater is an optional program installed beside ours.
QString updaterFilePath()
{
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("updater.exe");
#else
    const QString name = QStringLiteral("updater");
#endif
    // Resolved against the executable's folder, not the working directory, so the result does not
    // depend on where the program was started from.
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace

ZorMainWindow::ZorMainWindow(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), m_title(QString::fromUtf8(name)), m_updaterPath(updaterFilePath())
{
    setObjectName(m_title);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_title);
    // Has to be known before createStandardMenus(), which adds the update entry only when it is
    // true. A folder of that name does not count as a file.
    m_updaterPresent = QFileInfo(m_updaterPath).isFile();

    m_mdiArea = new QMdiArea(this);
    // The gradient runs down the first 800 pixels, from grey to white; a taller area stays white
    // below that.
    QLinearGradient background(0, 0, 0, 800);
    background.setColorAt(0, QColor(206, 206, 206));
    background.setColorAt(1, QColor(255, 255, 255));
    m_mdiArea->setBackground(QBrush(background));
    setCentralWidget(m_mdiArea);

    // The standard menus come before the docks, whose toggle actions go into the View menu.
    createStandardMenus();

    m_navModel = new NavPanelModel(this);
    m_rootNavItem = m_navModel->addItem(QStringLiteral("root"), nullptr);
    m_rootNavItem->type = NavWindowItem;
    // With its own flag off, a double-click on the root triggers nothing.
    m_rootNavItem->setItemEnabled(false);

    m_navView = new NavPanelView(this);
    // Without this policy the view would not emit customContextMenuRequested, which is connected
    // below.
    m_navView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_navView->setModel(m_navModel);

    auto* navDock = new QDockWidget(tr("Navigation Panel"), this);
    navDock->setObjectName(QStringLiteral("navigationDock"));
    navDock->setWidget(m_navView);
    addDockWidget(Qt::LeftDockWidgetArea, navDock, NavigationDock);
    insertMenuAction(menu(ViewMenu), navDock->toggleViewAction());

    m_outputDock = new OutputDockWidget(this);
    m_outputDock->setObjectName(QStringLiteral("outputDock"));
    addDockWidget(Qt::BottomDockWidgetArea, m_outputDock, OutputDock);
    insertMenuAction(menu(ViewMenu), m_outputDock->toggleViewAction());

    m_progressDialog = new QProgressDialog(this, Qt::WindowFlags());
    // Without this the dialog shows itself after its minimum duration.
    m_progressDialog->reset();
    m_progressDialog->setWindowTitle(m_title);
    // Cancel is no default button: a stray Enter, meant for the box at the end of a run, would
    // cancel a long one. Escape and a click still cancel.
    if (auto* cancel = m_progressDialog->findChild<QPushButton*>())
        cancel->setAutoDefault(false);
    connect(m_progressDialog, &QProgressDialog::canceled, this, &ZorMainWindow::onProgressCanceled);

    m_navMapper = new QSignalMapper(this);
    connect(m_navMapper, &QSignalMapper::mappedInt, this,
            qOverload<int>(&ZorMainWindow::onNavItemDoubleClicked));

    // Created without a parent, so the destructor has to delete it.
    m_runner = new ThreadRunner();
    // A run's end is handled once what its jobs left is ordered before the handler.
    connect(m_runner, &ThreadRunner::runComplete, this, [this] {
        m_runner->takeRunEnd();
        onRunComplete();
    });
    connect(m_runner, &ThreadRunner::runCanceled, this, [this] {
        m_runner->takeRunEnd();
        onRunTerminated();
    });
    // These connections name the base members, but the handlers are virtual, so a subclass's
    // override receives the signal without connecting anything itself.
    connect(m_runner, &ThreadRunner::percentComplete, this, &ZorMainWindow::setRunProgress);
    connect(m_runner, &ThreadRunner::progressStatus, this, &ZorMainWindow::onRunProgressStatus);
    connect(m_runner, &ThreadRunner::status, this, &ZorMainWindow::onRunStatus);
    connect(m_runner, &ThreadRunner::error, this, &ZorMainWindow::onRunError);
    connect(m_runner, &ThreadRunner::warning, this, &ZorMainWindow::onRunWarning);
    connect(m_runner, &ThreadRunner::busy, this, &ZorMainWindow::onRunBusy);

    connect(m_navView, &QAbstractItemView::doubleClicked, this,
            qOverload<const QModelIndex&>(&ZorMainWindow::onNavItemDoubleClicked));
    connect(m_navView, &QAbstractItemView::clicked, this, &ZorMainWindow::onNavItemClicked);
    connect(m_navView, &QWidget::customContextMenuRequested, this,
            &ZorMainWindow::onNavContextMenuRequested);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &ZorMainWindow::onSubWindowActivated);

    // Started last, when the window is fully built; runUpdater() does not wait, so start-up is not
    // held up.
    if (m_updaterPresent)
        runUpdater({QStringLiteral("/silent")});
}

ZorMainWindow::~ZorMainWindow()
{
    // Children are deleted after this body, when the window's own members are
    // gone: the area, for one, announces its last sub-window deactivated.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // The view and the mapper are cut off for the same reason as the area.
    disconnect(m_navView, nullptr, this, nullptr);
    disconnect(m_navMapper, nullptr, this, nullptr);
    // The runner goes before the dialog, because the handlers of its signals use the dialog.
    delete m_runner; // cancels and waits for a run still going
    delete m_progressDialog;
    delete m_updater;
}

void ZorMainWindow::createStandardMenus()
{
    // Before the application's menu 5: none exists yet, so they are appended in this order.
    const MenuKey before = MenuKey::application(5);
    // FileMenu converts to the key of owner Base and number 0, so a menu the application numbers 0
    // is a separate entry.
    addMenu(FileMenu, tr("&File"), before);
    addMenu(ViewMenu, tr("&View"), before);
    addMenu(WindowMenu, tr("&Window"), before);
    addMenu(HelpMenu, tr("&Help"), before);

    connect(addAction(FileMenu, SaveAction, tr("Save")), &QAction::triggered, this,
            &ZorMainWindow::doActionSave);
    connect(addAction(FileMenu, SaveAsAction, tr("Save as")), &QAction::triggered, this,
            &ZorMainWindow::doActionSaveAs);
    connect(addAction(FileMenu, PrintPreviewAction, tr("Print preview")), &QAction::triggered, this,
            &ZorMainWindow::doActionPrintPreview);
    connect(addAction(FileMenu, PrintAction, tr("Print")), &QAction::triggered, this,
            &ZorMainWindow::doActionPrint);
    // A fixed separator above Exit, unrelated to m_fileSeparator, which insertMenuAction() creates
    // above Save when it is first needed.
    menu(FileMenu)->addSeparator();
    connect(addAction(FileMenu, ExitAction, tr("Exit")), &QAction::triggered, this,
            &QWidget::close);

    connect(addAction(WindowMenu, TileAction, tr("Tile Windows")), &QAction::triggered, m_mdiArea,
            &QMdiArea::tileSubWindows);
    connect(addAction(WindowMenu, CascadeAction, tr("Cascade Windows")), &QAction::triggered,
            m_mdiArea, &QMdiArea::cascadeSubWindows);
    connect(addAction(WindowMenu, CloseAllAction, tr("Close All")), &QAction::triggered, m_mdiArea,
            &QMdiArea::closeAllSubWindows);

    connect(addAction(HelpMenu, AboutAction, tr("About")), &QAction::triggered, this,
            &ZorMainWindow::onHelpAbout);

    if (m_updaterPresent) {
        // This action gets no ActionKey, so action() cannot find it. It comes after About has been
        // added, since insertMenuAction() places its separator relative to that action.
        auto* checkForUpdates = new QAction(tr("Check for updates"), this);
        insertMenuAction(menu(HelpMenu), checkForUpdates);
        connect(checkForUpdates, &QAction::triggered, this, &ZorMainWindow::onCheckForUpdates);
    }
}

// Registries

QtReport* ZorMainWindow::report(int id)
{
    // Null for an id never set and also for a report that has been deleted meanwhile.
    return m_reports.value(id);
}

void* ZorMainWindow::windowData(int id)
{
    return m_windowData.value(id, nullptr);
}

void ZorMainWindow::setWindowData(int id, void* data)
{
    // The map stores the bare pointer and never deletes it, so the data stays the caller's. A
    // second call for the same id replaces the pointer, and closing a report or sub-window leaves
    // the entry in place.
    m_windowData.insert(id, data);
}

QMenu* ZorMainWindow::addMenu(MenuKey id, const QString& title, MenuKey beforeId)
{
    QMenu* newMenu = nullptr;
    if (QMenu* before = menu(beforeId)) {
        // Parented to the menu bar here because insertMenu() takes no ownership, unlike the
        // addMenu(title) below, which creates a menu the bar owns.
        newMenu = new QMenu(title, menuBar());
        menuBar()->insertMenu(before->menuAction(), newMenu);
    } else {
        newMenu = menuBar()->addMenu(title);
    }
    // A repeated id points to the newest menu; the earlier one stays in the bar but can no longer
    // be looked up.
    m_menus.insert(id, newMenu);
    return newMenu;
}

QMenu* ZorMainWindow::addSubMenu(MenuKey parentMenuId, MenuKey id, const QString& title)
{
    QMenu* parentMenu = menu(parentMenuId);
    if (!parentMenu)
        return nullptr;
    QMenu* subMenu = parentMenu->addMenu(title);
    // Submenus share the registry of the top-level menus, so the id can serve as the target of
    // addAction() or as the parent of a further submenu.
    m_menus.insert(id, subMenu);
    return subMenu;
}

QAction* ZorMainWindow::addAction(MenuKey menuId, ActionKey actionId, const QString& text)
{
    QMenu* target = menu(menuId);
    if (!target)
        return nullptr;
    // Appends at the end of the menu, without the grouping that insertMenuAction() applies.
    QAction* newAction = target->addAction(text);
    m_actions.insert(actionId, newAction);
    return newAction;
}

QMenu* ZorMainWindow::menu(MenuKey id) const
{
    return m_menus.value(id);
}

QAction* ZorMainWindow::action(ActionKey id) const
{
    return m_actions.value(id);
}

void ZorMainWindow::setActionEnabled(ActionKey id, bool enabled)
{
    if (QAction* found = action(id))
        found->setEnabled(enabled);
}

void ZorMainWindow::insertMenuAction(QMenu* target, QAction* newAction)
{
    if (!target || !newAction)
        return;
    // The first action put into File creates the separator, and each one goes right above it, so
    // they keep their order of insertion. With A and then B, the menu begins A, B, separator,
    // Save. The separator is kept as a plain pointer, so it must not be deleted while actions are
    // still being inserted.
    if (target == menu(FileMenu)) {
        if (!m_fileSeparator)
            m_fileSeparator = target->insertSeparator(action(SaveAction));
        target->insertAction(m_fileSeparator, newAction);
    } else if (target == menu(WindowMenu)) {
        // Here the separator is appended instead: after Tile, Cascade and Close All, an inserted A
        // gives Close All, A, separator.
        if (!m_windowSeparator)
            m_windowSeparator = target->addSeparator();
        target->insertAction(m_windowSeparator, newAction);
    } else if (target == menu(HelpMenu)) {
        if (!m_helpSeparator)
            m_helpSeparator = target->insertSeparator(action(AboutAction));
        target->insertAction(m_helpSeparator, newAction);
    } else {
        target->addAction(newAction);
    }
}

void ZorMainWindow::addDockWidget(Qt::DockWidgetArea area, QDockWidget* dock, DockKey id)
{
    m_docks.insert(id, dock);
    QMainWindow::addDockWidget(area, dock);
}

QDockWidget* ZorMainWindow::dockWidget(DockKey id) const
{
    return m_docks.value(id);
}

void ZorMainWindow::setDocksVisible(bool visible)
{
    // Only docks registered by id are reached; the null test passes over those already deleted.
    // qAsConst keeps the loop from detaching the map.
    for (const QPointer<QDockWidget>& dock : qAsConst(m_docks))
        if (dock)
            dock->setVisible(visible);
}

// Sub-windows

void ZorMainWindow::addSubWindow(SubWindowKey id, QMdiSubWindow* subWindow)
{
    // An id already in the map keeps its entry, so createSubWindow() removes the earlier
    // sub-window before it calls this.
    if (!subWindow || m_subWindows.contains(id))
        return;
    m_mdiArea->addSubWindow(subWindow);
    m_subWindows.insert(id, subWindow);
}

QMdiSubWindow* ZorMainWindow::createSubWindow(SubWindowKey id, QWidget* widget)
{
    // Take the widget out of any earlier sub-window of the id first, so that
    // deleting that one below does not delete the widget with it.
    QMdiSubWindow* earlier = subWindow(id);
    if (earlier && widget && earlier->widget() == widget)
        earlier->setWidget(nullptr);
    auto* created = new QMdiSubWindow(nullptr, Qt::WindowFlags());
    created->setWidget(widget);
    // The content last given for the id is deleted in its own right, as it may no longer sit
    // inside the earlier sub-window. The same widget passed again is spared.
    QPointer<QWidget> earlierWidget = m_subWindowWidgets.value(id);
    if (earlierWidget && earlierWidget != widget)
        delete earlierWidget.data();
    if (earlier)
        removeSubWindow(id);
    // Has to follow removeSubWindow(), which drops the widget entry of the id.
    m_subWindowWidgets.insert(id, widget);
    // Closing then merely hides the sub-window, so showSubWindow() can bring it back with its
    // content.
    created->setAttribute(Qt::WA_DeleteOnClose, false);
    // Hidden explicitly, because showing a parent widget also shows the children that were not.
    created->hide();
    addSubWindow(id, created);
    return created;
}

QMdiSubWindow* ZorMainWindow::subWindow(SubWindowKey id) const
{
    return m_subWindows.value(id);
}

QWidget* ZorMainWindow::subWindowWidget(SubWindowKey id) const
{
    QMdiSubWindow* found = subWindow(id);
    // Asks the sub-window itself rather than m_subWindowWidgets, so it also works for one
    // registered directly with addSubWindow().
    return found ? found->widget() : nullptr;
}

void ZorMainWindow::showSubWindow(SubWindowKey id, bool windowModal)
{
    QMdiSubWindow* found = subWindow(id);
    if (!found)
        return;
    // Set before show(), since a change of modality has no effect on a window already visible.
    // Passing false leaves the modality as it was.
    if (windowModal)
        found->setWindowModality(Qt::WindowModal);
    found->show();
    // Showing the sub-window does not show content that was hidden explicitly.
    if (QWidget* content = found->widget())
        content->show();
    found->raise();
    // The window brought to the front is the one the actions work on.
    m_mdiArea->setActiveSubWindow(found);
}

void ZorMainWindow::hideSubWindow(SubWindowKey id)
{
    if (QMdiSubWindow* found = subWindow(id))
        found->hide();
}

void ZorMainWindow::removeSubWindow(SubWindowKey id)
{
    QMdiSubWindow* found = subWindow(id);
    if (!found)
        return;
    // Taking it out of the area leaves it without a parent, so it is deleted here, and its content
    // widget with it.
    m_mdiArea->removeSubWindow(found);
    m_subWindows.remove(id);
    delete found;
    m_subWindowWidgets.remove(id);
}

std::optional<SubWindowKey> ZorMainWindow::subWindowId(QMdiSubWindow* subWindow) const
{
    // Entries whose sub-window was deleted elsewhere read as null, so without this test a null
    // argument could match one of them and return its id.
    if (!subWindow)
        return std::nullopt;
    for (auto it = m_subWindows.cbegin(); it != m_subWindows.cend(); ++it)
        if (it.value() == subWindow)
            return it.key();
    return std::nullopt;
}

QMdiSubWindow* ZorMainWindow::activeSubWindow() const
{
    return m_mdiArea->activeSubWindow();
}

void ZorMainWindow::closeAllSubWindows()
{
    // Sub-windows made by createSubWindow() are only hidden by this and stay registered;
    // closeAll() is the one that deletes.
    m_mdiArea->closeAllSubWindows();
}

void ZorMainWindow::cascadeSubWindows()
{
    if (m_mdiArea)
        m_mdiArea->cascadeSubWindows();
}

// Reports

void ZorMainWindow::setReport(int reportId, QtReport* report)
{
    // Files the report only. closeReport() acts on ids that addReportWindow() has recorded, so a
    // report with a window needs both calls. Replacing an entry does not delete the earlier
    // report.
    m_reports.insert(reportId, report);
}

QMdiSubWindow* ZorMainWindow::addReportWindow(SubWindowKey subWindowId, int reportId,
                                              QtReport* report)
{
    // Records the link between the two ids but does not file the report itself. A null report
    // gives an empty sub-window.
    m_reportSubWindows.insert(reportId, subWindowId);
    return createSubWindow(subWindowId, report ? report->textWidget() : nullptr);
}

QMdiSubWindow* ZorMainWindow::reportSubWindow(int reportId) const
{
    const auto found = m_reportSubWindows.constFind(reportId);
    return found != m_reportSubWindows.cend() ? subWindow(found.value()) : nullptr;
}

bool ZorMainWindow::isReportWindow(SubWindowKey subWindowId) const
{
    // A link recorded under report id -1 is passed over: with only -1 leading to this sub-window
    // the answer is false, with 7 leading to it true.
    for (auto it = m_reportSubWindows.cbegin(); it != m_reportSubWindows.cend(); ++it)
        if (it.key() != -1 && it.value() == subWindowId)
            return true;
    return false;
}

void ZorMainWindow::closeReport(int reportId)
{
    const auto registered = m_reportSubWindows.constFind(reportId);
    if (registered == m_reportSubWindows.cend())
        return;
    // Copied out of the map, because the entry is removed below while the id is still needed.
    const SubWindowKey subId = registered.value();
    if (QMdiSubWindow* found = subWindow(subId))
        found->close();
    // The report deletes its text widget, the sub-window's content.
    if (QtReport* report = m_reports.value(reportId).data()) {
        report->cancelAndWait();
        delete report;
    }
    m_reports.remove(reportId);
    m_reportSubWindows.remove(reportId);
    // Comes after the report's deletion: removing the sub-window first would delete the text
    // widget while the report still exists.
    removeSubWindow(subId);
}

void ZorMainWindow::closeAll()
{
    // The loops run over copies of the keys, since each call removes entries from the maps.
    // Reports go first, for the order closeReport() needs; the second loop takes the sub-windows
    // that remain.
    const QList<int> reportIds = m_reports.keys();
    for (int reportId : reportIds)
        closeReport(reportId);
    const QList<SubWindowKey> subWindowIds = m_subWindows.keys();
    for (SubWindowKey id : subWindowIds)
        removeSubWindow(id);
}

// Navigation

NavPanelItem* ZorMainWindow::createNavItem(int type, const QString& text, NavPanelItem* parent,
                                           QMenu* menu, QObject* receiver, const char* slot)
{
    NavPanelItem* item = m_navModel->addItem(text, parent ? parent : m_rootNavItem);
    item->type = type;
    // The item is itself an action, so the same object serves the tree and the menu.
    if (menu)
        insertMenuAction(menu, item);
    // Connected by name because the slot arrives as SLOT() text. If either the slot or the
    // receiver is missing, the item's own flag is cleared and a double-click does nothing.
    if (slot && receiver)
        connect(item, SIGNAL(triggered()), receiver, slot);
    else
        item->setItemEnabled(false);
    return item;
}

NavPanelItem* ZorMainWindow::registerNavItem(NavItemKey id, int type, const QString& text,
                                             NavPanelItem* parent, QMenu* menu, QObject* receiver,
                                             const char* slot)
{
    NavPanelItem* item = createNavItem(type, text, parent, menu, receiver, slot);
    // Registering an id again redirects the lookup to the new item; the earlier item stays in the
    // tree.
    m_navItems.insert(id, item);
    return item;
}

NavPanelItem* ZorMainWindow::addNavItem(NavItemKey id, int type, const QString& text,
                                        NavPanelItem* parent, QMenu* menu)
{
    const bool heading = type == NavSectionItem;
    NavPanelItem* item =
        registerNavItem(id, type, text, parent, menu, heading ? nullptr : m_navMapper,
                        heading ? nullptr : SLOT(map()));
    // The mapper passes on the number alone, without the owner. For an item with number 7, a
    // double-click calls trigger(), then map(), then mappedInt(7), and ends in
    // onNavItemDoubleClicked(7). A heading is not connected to the mapper, so its mapping is never
    // used.
    m_navMapper->setMapping(item, id.value());
    return item;
}

NavPanelItem* ZorMainWindow::navItem(NavItemKey id) const
{
    return m_navItems.value(id);
}

void ZorMainWindow::setNavItemEnabled(NavItemKey id, bool enabled)
{
    if (NavPanelItem* item = navItem(id))
        item->setEnabled(enabled);
}

void ZorMainWindow::clearNavItem(NavItemKey id)
{
    if (NavPanelItem* item = navItem(id))
        m_navModel->removeChildren(item);
}

void ZorMainWindow::updateNav()
{
    m_navModel->refreshLayout();
}

void ZorMainWindow::onNavItemDoubleClicked(const QModelIndex& index)
{
    // The cast below holds only for indexes of m_navModel, so those of another model are turned
    // away first.
    if (!index.isValid() || index.model() != m_navModel)
        return;
    auto* item = static_cast<NavPanelItem*>(index.internalPointer());
    // Two separate switches must both be on: the action's state, set by setNavItemEnabled(), and
    // the item's own flag, cleared for items without a slot.
    if (item->isEnabled() && item->isItemEnabled())
        item->trigger();
}

// Does nothing here; an override receives the number given to addNavItem().
void ZorMainWindow::onNavItemDoubleClicked(int)
{
}

void ZorMainWindow::onNavItemClicked(const QModelIndex&)
{
}

void ZorMainWindow::onNavContextMenuRequested(const QPoint&)
{
}

// Progress and output

void ZorMainWindow::showProgress()
{
    m_progressDialog->show();
}

void ZorMainWindow::setProgressLabel(const QString& text)
{
    m_progressDialog->setLabelText(text);
}

void ZorMainWindow::setProgressBusy()
{
    // Minimum and maximum both 0 turn the bar into a busy indicator, until setRunProgress() gives
    // it a maximum again.
    m_progressDialog->setRange(0, 0);
}

void ZorMainWindow::resetProgress()
{
    m_progressDialog->reset();
}

void ZorMainWindow::cancelProgress()
{
    // QProgressDialog::cancel() hides the dialog and marks it cancelled but emits no canceled(),
    // so this does not tell the runner to stop.
    m_progressDialog->cancel();
}

void ZorMainWindow::stopProgress()
{
    m_progressDialog->reset();
    // Coming last, cancel() leaves wasCanceled() true, which reset() on its own would clear.
    m_progressDialog->cancel();
}

void ZorMainWindow::onRunComplete()
{
    m_progressDialog->hide();
}

void ZorMainWindow::onRunTerminated()
{
    m_progressDialog->reset();
    m_progressDialog->close();
}

void ZorMainWindow::onProgressCanceled()
{
    // Only flags the runner; the dialog's final clean-up belongs to onRunTerminated(), called when
    // the runner reports the cancelled run.
    m_runner->setCanceled(true);
}

void ZorMainWindow::setRunProgress(int percent)
{
    // A busy phase leaves the maximum at 0, so it is restored first: 40 after onRunBusy() then
    // shows as 40 of 100. At 100 the dialog, by its default settings, resets and hides itself.
    if (m_progressDialog->maximum() != 100)
        m_progressDialog->setMaximum(100);
    m_progressDialog->setValue(percent);
}

void ZorMainWindow::onRunStatus(const QString& text)
{
    out(text);
}

void ZorMainWindow::onRunProgressStatus(const QString& text)
{
    m_progressDialog->setLabelText(text);
    out(text);
}

void ZorMainWindow::onRunError(const QString& text)
{
    // Errors often quote input text or paths: never read them as markup.
    prompter().critical(this, m_title, text);
    // Reached only once the modal box has been answered, so the pane shows the error after that.
    err(text);
}

void ZorMainWindow::onRunWarning(const QString& text)
{
    warn(text);
}

void ZorMainWindow::onRunBusy()
{
    m_progressDialog->setMinimum(0);
    m_progressDialog->setMaximum(0);
}

void ZorMainWindow::onSubWindowActivated(QMdiSubWindow* subWindow)
{
    // The area sends null when no sub-window is active any more; the last id is then kept. An
    // unregistered sub-window does replace it, with no id.
    if (subWindow)
        m_activeSubWindowId = subWindowId(subWindow);
}

void ZorMainWindow::onHelpAbout()
{
}

// This and the other empty action handlers are already connected to their menu entries, so a
// subclass only overrides them.
void ZorMainWindow::doActionSave()
{
}

void ZorMainWindow::doActionSaveAs()
{
}

void ZorMainWindow::doActionPrint()
{
}

void ZorMainWindow::doActionPrintPreview()
{
}

void ZorMainWindow::out(const QString& text, OutputDockWidget::OutputType type)
{
    // The other output calls end up here, so overriding this one overload redirects them all. Once
    // the dock is deleted, text is dropped.
    if (m_outputDock)
        m_outputDock->out(text, type);
}

void ZorMainWindow::out(const QString& text)
{
    out(text, OutputDockWidget::Normal);
}

void ZorMainWindow::heading(const QString& text)
{
    out(text, OutputDockWidget::Heading);
}

void ZorMainWindow::err(const QString& text)
{
    out(text, OutputDockWidget::Error);
}

void ZorMainWindow::warn(const QString& text)
{
    out(text, OutputDockWidget::Warning);
}

// Closing and the updater

void ZorMainWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event also keeps the window alive, since WA_DeleteOnClose takes effect only
    // when a close is accepted.
    if (m_runner->isRunning()) {
        event->ignore();
        err(QStringLiteral("Program busy, can't exit. Try after computations have finished."));
        return;
    }
    event->accept();
}

void ZorMainWindow::runUpdater(const QStringList& arguments)
{
    // A request while an earlier updater still runs gets a process of its
    // own rather than being dropped.
    if (m_updater && m_updater->state() != QProcess::NotRunning) {
        // The old process object deletes itself when its program ends; until then it remains a
        // child of the window.
        connect(m_updater, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), m_updater,
                &QObject::deleteLater);
        m_updater = nullptr;
    }
    if (!m_updater)
        m_updater = new QProcess(this);
    // The arguments go as a list, so none needs quoting. The updater's presence is not tested
    // here: the constructor tests it first, and the menu entry exists only when it was found.
    m_updater->start(m_updaterPath, arguments, QIODevice::ReadWrite);
}

void ZorMainWindow::onCheckForUpdates()
{
    runUpdater({QStringLiteral("/checknow")});
}

} // namespace zor
