#pragma once

#include "framework/mainwindow/NavPanelItem.h"
#include "framework/mainwindow/OutputDockWidget.h"
#include "framework/mainwindow/RegistryIds.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <optional>

class QDockWidget;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProcess;
class QProgressDialog;
class QSignalMapper;

namespace zor {

class NavPanelModel;
class NavPanelView;
class QtReport;
class ThreadRunner;

// Multiple-document main-window base. Menus, actions, docks, sub-windows,
// reports and navigation items are kept in registries by ids the application
// chooses; a lookup by an id never registered gives null. Menus, actions,
// docks, sub-windows and navigation items each have a key type of their own
// (RegistryIds.h), and the base's standard ids never meet the application's. The window owns a
// worker runner whose signals drive the progress dialog and the output pane,
// and it refuses to close while that runner works. The window deletes itself
// when closed.
class ZorMainWindow : public QMainWindow {
    Q_OBJECT

public:
    enum StandardMenu { FileMenu = 0, HelpMenu = 1, ViewMenu = 2, WindowMenu = 3 };
    enum StandardAction {
        ExitAction = 0,
        AboutAction = 1,
        PrintAction = 3,
        PrintPreviewAction = 4,
        SaveAction = 5,
        SaveAsAction = 6,
        CascadeAction = 7,
        CloseAllAction = 8,
        TileAction = 9,
    };
    enum StandardDock { NavigationDock = 0, OutputDock = 1 };

    ZorMainWindow(QWidget* parent = nullptr, const char* name = "",
                  Qt::WindowFlags flags = Qt::WindowFlags());
    // Waits for a run still going; reports still registered are not deleted.
    ~ZorMainWindow() override;

    virtual QtReport* report(int id);
    virtual void* windowData(int id);
    // Closes the report's sub-window, deletes the report and forgets both.
    virtual void closeReport(int reportId);

    // Inserted before menu beforeId when it exists, else appended.
    QMenu* addMenu(MenuKey id, const QString& title, MenuKey beforeId);
    QMenu* addSubMenu(MenuKey parentMenuId, MenuKey id, const QString& title);
    using QWidget::addAction;
    // Null when the menu does not exist.
    QAction* addAction(MenuKey menuId, ActionKey actionId, const QString& text);
    QMenu* menu(MenuKey id) const;
    QAction* action(ActionKey id) const;
    void setActionEnabled(ActionKey id, bool enabled);
    // Application actions go above a separator that stands above "Save" in
    // File and above "About" in Help, before a trailing separator in Window,
    // and at the end of any other menu.
    void insertMenuAction(QMenu* menu, QAction* action);

    using QMainWindow::addDockWidget;
    void addDockWidget(Qt::DockWidgetArea area, QDockWidget* dock, DockKey id);
    QDockWidget* dockWidget(DockKey id) const;
    void setDocksVisible(bool visible);

    // Does nothing for an id already registered.
    void addSubWindow(SubWindowKey id, QMdiSubWindow* subWindow);
    // A hidden sub-window holding the widget, kept on close. An earlier
    // sub-window or content widget of the id is deleted.
    QMdiSubWindow* createSubWindow(SubWindowKey id, QWidget* widget);
    QMdiSubWindow* subWindow(SubWindowKey id) const;
    QWidget* subWindowWidget(SubWindowKey id) const;
    // Shows the sub-window and its content, brings it to the front and makes it the active one.
    void showSubWindow(SubWindowKey id, bool windowModal = false);
    void hideSubWindow(SubWindowKey id);
    // Deletes the sub-window with its content widget.
    void removeSubWindow(SubWindowKey id);
    // None for null or a sub-window never registered.
    std::optional<SubWindowKey> subWindowId(QMdiSubWindow* subWindow) const;

    // The window owns a registered report until closeReport deletes it; a
    // report deleted elsewhere simply drops out of the registry.
    void setReport(int reportId, QtReport* report);
    QMdiSubWindow* addReportWindow(SubWindowKey subWindowId, int reportId, QtReport* report);
    QMdiSubWindow* reportSubWindow(int reportId) const;
    bool isReportWindow(SubWindowKey subWindowId) const;
    void closeAll();
    void setWindowData(int id, void* data);

    // Without a slot the item is disabled. A null parent means the root.
    NavPanelItem* createNavItem(int type, const QString& text, NavPanelItem* parent, QMenu* menu,
                                QObject* receiver, const char* slot);
    NavPanelItem* registerNavItem(NavItemKey id, int type, const QString& text,
                                  NavPanelItem* parent, QMenu* menu, QObject* receiver,
                                  const char* slot);
    // Triggering the item reaches onNavItemDoubleClicked(id); section
    // headings are disabled.
    NavPanelItem* addNavItem(NavItemKey id, int type, const QString& text, NavPanelItem* parent,
                             QMenu* menu);
    NavPanelItem* navItem(NavItemKey id) const;
    // The action's state only, not the item's own flag.
    void setNavItemEnabled(NavItemKey id, bool enabled);
    // Deletes the item's children; their ids then look up null.
    void clearNavItem(NavItemKey id);

    QMdiArea* mdiArea() const { return m_mdiArea; }
    QMdiSubWindow* activeSubWindow() const;
    void closeAllSubWindows();

    void showProgress();
    void setProgressLabel(const QString& text);
    void setProgressBusy();
    void resetProgress();
    void cancelProgress();
    void stopProgress();

    // Starts the updater beside the executable, without a shell; does not
    // wait for it.
    void runUpdater(const QStringList& arguments);
    bool isUpdaterPresent() const { return m_updaterPresent; }
    QString updaterPath() const { return m_updaterPath; }

    QString title() const { return m_title; }
    // The id of the sub-window activated last: none before any, or when that one was not
    // registered.
    std::optional<SubWindowKey> activeSubWindowId() const { return m_activeSubWindowId; }
    ThreadRunner* runner() const { return m_runner; }
    QProgressDialog* progressDialog() const { return m_progressDialog; }
    OutputDockWidget* outputDock() const { return m_outputDock; }
    NavPanelModel* navModel() const { return m_navModel; }
    NavPanelView* navView() const { return m_navView; }
    NavPanelItem* rootNavItem() const { return m_rootNavItem; }

signals:
    void navItemClicked(const QModelIndex& index);
    void navItemDoubleClicked(const QModelIndex& index);
    void navContextMenuRequested(const QPoint& pos);

protected slots:
    // The runner's runComplete() and runCanceled(), after its takeRunEnd().
    virtual void onRunComplete();
    virtual void onRunTerminated();
    virtual void onProgressCanceled();
    virtual void setRunProgress(int percent);
    virtual void onRunStatus(const QString& text);
    virtual void onRunProgressStatus(const QString& text);
    virtual void onRunError(const QString& text);
    virtual void onRunWarning(const QString& text);
    virtual void onRunBusy();
    virtual void onSubWindowActivated(QMdiSubWindow* subWindow);
    virtual void onHelpAbout();
    virtual void doActionSave();
    virtual void doActionSaveAs();
    virtual void doActionPrint();
    virtual void doActionPrintPreview();
    virtual void out(const QString& text, OutputDockWidget::OutputType type);
    virtual void heading(const QString& text);
    virtual void out(const QString& text);
    virtual void err(const QString& text);
    virtual void warn(const QString& text);
    virtual void updateNav();
    virtual void onNavItemDoubleClicked(const QModelIndex& index);
    virtual void onNavItemDoubleClicked(int id);
    virtual void onNavItemClicked(const QModelIndex& index);
    virtual void onNavContextMenuRequested(const QPoint& pos);
    void cascadeSubWindows();
    void onCheckForUpdates();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createStandardMenus();

    QSignalMapper* m_navMapper = nullptr;
    QMap<DockKey, QPointer<QDockWidget>> m_docks;
    QMap<SubWindowKey, QPointer<QMdiSubWindow>> m_subWindows;
    QMap<SubWindowKey, QPointer<QWidget>> m_subWindowWidgets;
    QMap<int, SubWindowKey> m_reportSubWindows;
    QMap<int, QPointer<QtReport>> m_reports;
    QMap<int, void*> m_windowData;
    QMdiArea* m_mdiArea = nullptr;
    QString m_title;
    std::optional<SubWindowKey> m_activeSubWindowId;
    QMap<MenuKey, QPointer<QMenu>> m_menus;
    QMap<ActionKey, QPointer<QAction>> m_actions;
    QMap<NavItemKey, QPointer<NavPanelItem>> m_navItems;
    NavPanelModel* m_navModel = nullptr;
    NavPanelView* m_navView = nullptr;
    NavPanelItem* m_rootNavItem = nullptr;
    QAction* m_fileSeparator = nullptr;
    QAction* m_windowSeparator = nullptr;
    QAction* m_helpSeparator = nullptr;
    ThreadRunner* m_runner = nullptr;
    QProgressDialog* m_progressDialog = nullptr;
    QPointer<OutputDockWidget> m_outputDock;
    QString m_updaterPath;
    bool m_updaterPresent = false;
    QProcess* m_updater = nullptr;
};

template <>
struct RegistryIdTraits<ZorMainWindow::StandardMenu> : RegistryIdOf<MenuRegistry, IdOwner::Base> {
};
template <>
struct RegistryIdTraits<ZorMainWindow::StandardAction>
    : RegistryIdOf<ActionRegistry, IdOwner::Base> {
};
template <>
struct RegistryIdTraits<ZorMainWindow::StandardDock> : RegistryIdOf<DockRegistry, IdOwner::Base> {
};

} // namespace zor
