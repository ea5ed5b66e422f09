#pragma once

#include "app/window/NavigationRules.h"
#include "framework/mainwindow/RegistryIds.h"

#include <QList>
#include <QMap>

#include <optional>

class QMdiSubWindow;
class SorelWindow;

namespace zor {
class NavPanelItem;
}

namespace sorel {

// The main window's menus, actions and navigation items, and their enabling: between runs by
// the study's state (the rules of NavigationRules.h), all off while a run works, and the print
// and save actions by the active sub-window. Also the tag-life dataset items under "Load Tag
// Life Data". The texts pass through the window's translation context. GUI thread only.
class WindowActions {
public:
    explicit WindowActions(SorelWindow& window);

    // Built in this order: the Edit menu with its actions and the empty menus the navigation
    // entries go to; the navigation tree with its entries in those menus; Output's "Report
    // Generator" after them.
    void createMenus();
    void createNavItems();
    void createReportGeneratorAction();

    // The study's state as the rules read it; is_estimate_active is cleared first when the
    // state no longer allows an estimation.
    NavState readState() const;
    // Enables exactly the ruled navigation items the state allows; the print and save actions
    // then follow the active sub-window.
    void enableByRules(const NavState& state);
    // Off while a run works: the Edit, Diagnostics and Setup, Analysis and Output menus, the
    // navigation items that start or show something, and the print and save actions. On again:
    // the menus and those items, the print and save actions as the active sub-window offers.
    void setEnabled(bool on);

    // The print and save actions as the sub-window offers them (a report window or a plot
    // panel); off without one. updatePrintActions does it for the active sub-window, when
    // there is one.
    void enablePrintingFor(QMdiSubWindow* subWindow);
    void updatePrintActions();
    void setPrintActionsEnabled(bool enabled);
    bool offersPrinting(zor::SubWindowKey id) const;

    // What activating a navigation item opens: a report kind, or a sub-window; none for the
    // other items.
    std::optional<int> reportOf(int navItem) const;
    std::optional<zor::SubWindowKey> subWindowOf(int navItem) const;

    // The children of "Load Tag Life Data", one a tag-life dataset, made anew from the study.
    void updateTagLifeItems();
    // The tag-life dataset of one of those items; none for any other item.
    std::optional<int> tagLifeDatasetOf(const zor::NavPanelItem* item) const;

private:
    SorelWindow& window_;
    // Navigation item to the report kind or the sub-window it opens.
    QMap<int, int> navReports_;
    QMap<int, zor::SubWindowKey> navWindows_;
    QList<zor::NavPanelItem*> tagLifeItems_;
};

} // namespace sorel
