/*
 * Presents the tree of NavPanelItem objects to Qt's views. Each index carries the raw pointer of
 * its item, which itemOf() reads back, and the invalid index stands for the invisible root.
 * Because of those pointers, addItem() and removeChildren() change the tree between the begin and
 * end notifications. data() works out font, colour and icon afresh at each call, so a changed flag
 * shows once a change signal makes the views ask again.
 */
#include "framework/mainwindow/NavPanelModel.h"

#include "framework/mainwindow/NavPanelItem.h"
#include "resources/ZorUiResources.h"

#include <QColor>
#include <QFont>
#include <QPixmap>

namespace zor {

namespace {

// The first match wins: a selected report shows the selected mark, not the report icon.
QPixmap decorationOf(const NavPanelItem& item)
{
    if (item.selected)
        return QPixmap(QStringLiteral(":/zorui/npm_selected.png"));
    if (item.active)
        return QPixmap(QStringLiteral(":/zorui/npm_active.png"));
    if (item.type == NavReportItem)
        return QPixmap(QStringLiteral(":/zorui/npm_report.png"));
    if (item.type == NavPlotItem)
        return QPixmap(QStringLiteral(":/zorui/npm_plot.png"));
    return QPixmap();
}

QColor foregroundOf(const NavPanelItem& item)
{
    // These types stay black even when disabled; only the font then tells.
    if (item.type == NavSectionItem || item.type == NavGroupItem || item.type == NavDefaultItem)
        return QColor(Qt::black);
    if (!item.isItemEnabled())
        return QColor(Qt::lightGray);
    // Blue needs both the item's own flag and the action's state, which differ when setEnabled()
    // was called on the action alone.
    return item.isEnabled() ? QColor(Qt::blue) : QColor(Qt::lightGray);
}

QFont fontOf(const NavPanelItem& item)
{
    QFont font = item.font();
    // Italic is tested first, so a disabled section turns italic and loses its bold.
    if (item.type == NavItalicItem || !item.isEnabled())
        font.setItalic(true);
    else if (item.type == NavSectionItem)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

NavPanelModel::NavPanelModel(QObject* parent) : QAbstractItemModel(parent)
{
    initUiResources();
}

NavPanelModel::~NavPanelModel()
{
    delete m_root;
}

NavPanelItem* NavPanelModel::itemOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return m_root;
    return static_cast<NavPanelItem*>(index.internalPointer());
}

QModelIndex NavPanelModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0)
        return QModelIndex();
    NavPanelItem* parentItem = itemOf(parent);
    NavPanelItem* child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex NavPanelModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    NavPanelItem* parentItem = itemOf(index)->parentItem();
    // Top-level rows report no parent, since views never see an index for the root.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int NavPanelModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    NavPanelItem* parentItem = itemOf(parent);
    return parentItem ? parentItem->childCount() : 0;
}

int NavPanelModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant NavPanelModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const NavPanelItem& item = *itemOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return item.itemText();
    case Qt::FontRole:
        return fontOf(item);
    case Qt::ForegroundRole:
        return foregroundOf(item);
    case Qt::DecorationRole: {
        const QPixmap pixmap = decorationOf(item);
        // An empty value, unlike a null pixmap, tells the view that there is no icon.
        return pixmap.isNull() ? QVariant() : QVariant(pixmap);
    }
    default:
        return QVariant();
    }
}

QVariant NavPanelModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

QModelIndex NavPanelModel::indexOf(NavPanelItem* item) const
{
    if (!item || item == m_root || item->row() < 0)
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

NavPanelItem* NavPanelModel::addItem(const QString& text, NavPanelItem* parent)
{
    auto* item = new NavPanelItem(text, this, parent);
    if (!parent) {
        // Views hold indexes into the old tree, so a replaced root is a reset.
        if (m_root) {
            beginResetModel();
            delete m_root;
            m_root = item;
            endResetModel();
        } else {
            // A first root needs no signal: it has no children, so the row count stays 0.
            m_root = item;
        }
        return item;
    }
    const int row = parent->childCount();
    // The new item is not listed yet, so rowCount() still gives the old count here, as Qt
    // requires. With two children present, the new row is 2.
    beginInsertRows(indexOf(parent), row, row);
    parent->appendChild(item);
    endInsertRows();
    return item;
}

void NavPanelModel::removeChildren(NavPanelItem* item)
{
    if (!item || item->childCount() == 0)
        return;
    // The last row is inclusive: three children are rows 0 to 2. The empty case has returned
    // above, as it would give the range 0 to -1.
    beginRemoveRows(indexOf(item), 0, item->childCount() - 1);
    item->deleteChildren();
    endRemoveRows();
}

void NavPanelModel::refreshLayout()
{
    // Rows must keep their places here, because no persistent index is remapped between the two
    // signals.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void NavPanelModel::emitItemChanged(NavPanelItem* item)
{
    const QModelIndex index = indexOf(item);
    if (index.isValid())
        emit dataChanged(index, index);
}

// Marks this item only; moving the mark means clearing it on the old item with a second call.
void NavPanelModel::setItemSelected(NavPanelItem* item, bool selected)
{
    if (!item)
        return;
    item->selected = selected;
    emitItemChanged(item);
}

void NavPanelModel::setItemActive(NavPanelItem* item, bool active)
{
    if (!item)
        return;
    item->active = active;
    emitItemChanged(item);
}

} // namespace zor
