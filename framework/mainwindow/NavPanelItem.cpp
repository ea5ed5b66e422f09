/*
 * Keeps the parent and child links of the navigation tree. The constructor only records the
 * parent; the item has a row once appendChild() has listed it there.
 */
#include "framework/mainwindow/NavPanelItem.h"

namespace zor {

NavPanelItem::NavPanelItem(const QString& text, NavPanelModel* model, NavPanelItem* parent,
                           QObject* qtParent)
    : QAction(text, qtParent), m_text(text), m_model(model), m_parent(parent)
{
}

NavPanelItem::~NavPanelItem()
{
    deleteChildren();
    // An item deleted on its own must not stay listed under its parent.
    if (m_parent)
        m_parent->m_children.removeOne(this);
}

int NavPanelItem::row() const
{
    if (!m_parent)
        return 0;
    // Gives -1 while the parent does not list this item yet.
    return m_parent->m_children.indexOf(const_cast<NavPanelItem*>(this));
}

NavPanelItem* NavPanelItem::child(int row) const
{
    if (row < 0 || row >= m_children.size())
        return nullptr;
    return m_children.at(row);
}

void NavPanelItem::appendChild(NavPanelItem* item)
{
    m_children.append(item);
}

void NavPanelItem::deleteChildren()
{
    // Each child leaves the list before its deletion, so its destructor's removeOne() finds
    // nothing and the list never holds a deleted item.
    while (!m_children.isEmpty())
        delete m_children.takeFirst();
}

void NavPanelItem::setItemEnabled(bool enabled)
{
    m_itemEnabled = enabled;
    setEnabled(enabled);
    for (NavPanelItem* child : qAsConst(m_children))
        child->setItemEnabled(enabled);
}

} // namespace zor
