#pragma once

#include "reports/output/CheckableTreeItem.h"

#include <QAbstractItemModel>

namespace sorel {

// A one-column model over a tree of CheckableTreeItems with tri-state check boxes. The root is
// hidden: its children are the top-level rows. Subclasses decide which items exist
// (createItem) and install the root; the model owns the tree.
class CheckableTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    CheckableTreeModel();
    ~CheckableTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The text for DisplayRole, the check state for CheckStateRole.
    QVariant data(const QModelIndex& index, int role) const override;
    // CheckStateRole toggles the item whatever the value; other roles are refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    // Blank for every section.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Emits dataChanged from the first item's row to the last item's row (column 0).
    virtual void itemChanged(CheckableTreeItem* first, CheckableTreeItem* last);
    // Builds an item for CheckableTreeItem::appendChild.
    virtual CheckableTreeItem* createItem(CheckableTreeItem* parent, int row, const QString& text,
                                          const QList<QVariant>& data) = 0;

    // "1:" or "0:" per leaf in tree order; empty without a tree.
    QString selectionString() const;
    void applySelectionString(const QString& selection);

    // The item an index points to; the root for an invalid index.
    CheckableTreeItem* item(const QModelIndex& index) const;
    QModelIndex indexOf(CheckableTreeItem* item) const;

protected:
    // Deletes the old tree and installs root (owned; may be null).
    void setRoot(CheckableTreeItem* root);
    CheckableTreeItem* root() const { return root_; }

private:
    CheckableTreeItem* root_ = nullptr;
};

} // namespace sorel
