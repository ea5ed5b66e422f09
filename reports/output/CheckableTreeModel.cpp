/*
 * Presents the item tree to Qt's views by keeping each item's pointer inside its QModelIndex, so
 * that an index leads back to its item without a search. The hidden root has no index of its own:
 * an invalid index stands for it in both directions. A click arrives in setData(), the item works
 * out the new states, and its reports come back through itemChanged() as dataChanged. Indexes
 * point straight into the tree, so replacing it under attached views needs a model reset around
 * the change.
 */
#include "reports/output/CheckableTreeModel.h"

namespace sorel {

CheckableTreeModel::CheckableTreeModel() = default;

CheckableTreeModel::~CheckableTreeModel()
{
    delete root_;
}

void CheckableTreeModel::setRoot(CheckableTreeItem* root)
{
    // No reset is signalled here; a caller with views attached has to wrap the call in one.
    delete root_;
    root_ = root;
}

CheckableTreeItem* CheckableTreeModel::item(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<CheckableTreeItem*>(index.internalPointer()) : root_;
}

QModelIndex CheckableTreeModel::indexOf(CheckableTreeItem* item) const
{
    if (!item || item == root_)
        return QModelIndex();
    return createIndex(item->row(), 0, item);
}

QModelIndex CheckableTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    CheckableTreeItem* parentItem = item(parent);
    CheckableTreeItem* child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex CheckableTreeModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    CheckableTreeItem* parentItem = item(index)->parent();
    // Top-level items do have a parent item, the root, but must report an invalid index for it,
    // matching what index() accepts as their parent.
    if (!parentItem || parentItem == root_)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int CheckableTreeModel::rowCount(const QModelIndex& parent) const
{
    CheckableTreeItem* parentItem = item(parent);
    return parentItem ? parentItem->childCount() : 0;
}

int CheckableTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CheckableTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0)
        return QVariant();
    const CheckableTreeItem* it = item(index);
    if (role == Qt::DisplayRole)
        return it->text();
    if (role == Qt::CheckStateRole)
        return it->checkState();
    return QVariant();
}

bool CheckableTreeModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    // The item derives its next state from its present one, so partially checked becomes checked
    // and checked becomes unchecked.
    item(index)->toggle();
    return true;
}

QVariant CheckableTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags CheckableTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const CheckableTreeItem* it = item(index);
    Qt::ItemFlags f = QAbstractItemModel::flags(index) | Qt::ItemIsUserCheckable;
    if (!it->isLeaf())
        f |= Qt::ItemIsAutoTristate;
    if (!it->isEnabled())
        f &= ~Qt::ItemIsEnabled;
    return f;
}

void CheckableTreeModel::itemChanged(CheckableTreeItem* first, CheckableTreeItem* last)
{
    // The root has no valid index to announce. Otherwise first and last must share a parent, as
    // dataChanged describes a range of siblings.
    if (!first || !last || first == root_ || last == root_)
        return;
    emit dataChanged(createIndex(first->row(), 0, first), createIndex(last->row(), 0, last));
}

QString CheckableTreeModel::selectionString() const
{
    QString out;
    if (root_)
        root_->selectionString(out);
    return out;
}

void CheckableTreeModel::applySelectionString(const QString& selection)
{
    // The leaves consume the text as they read it, so they work on a copy.
    QString in = selection;
    if (root_)
        root_->applySelectionString(in);
}

} // namespace sorel
