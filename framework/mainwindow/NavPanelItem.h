#pragma once

#include <QAction>
#include <QList>
#include <QString>

namespace zor {

class NavPanelModel;

// How the navigation model draws an item.
enum NavPanelItemType {
    NavCommandItem = 0,
    NavWindowItem = 1,
    NavReportItem = 2,
    NavSectionItem = 4,
    NavPlotItem = 5,
    NavDefaultItem = 6,
    NavItalicItem = 8,
    NavGroupItem = 9,
};

// A node of the navigation tree that is also an action, so that one command
// can stand both in the tree and in a menu. An item owns its children.
class NavPanelItem : public QAction {
    Q_OBJECT

public:
    NavPanelItem(const QString& text, NavPanelModel* model, NavPanelItem* parent,
                 QObject* qtParent = nullptr);
    ~NavPanelItem() override;

    int row() const;
    NavPanelItem* child(int row) const;
    int childCount() const { return m_children.size(); }
    NavPanelItem* parentItem() const { return m_parent; }
    NavPanelModel* model() const { return m_model; }
    // The text the tree shows: the one given at construction.
    QString itemText() const { return m_text; }

    void appendChild(NavPanelItem* item);
    void deleteChildren();

    // Sets both the own flag and the action's state, for the whole subtree.
    void setItemEnabled(bool enabled);
    bool isItemEnabled() const { return m_itemEnabled; }

    int type = NavDefaultItem;
    bool selected = false;
    bool active = false;

private:
    QString m_text;
    NavPanelModel* m_model;
    NavPanelItem* m_parent;
    QList<NavPanelItem*> m_children;
    bool m_itemEnabled = true;
};

} // namespace zor
