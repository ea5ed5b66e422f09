#pragma once

#include <QAbstractItemModel>

namespace zor {

class NavPanelItem;

// One-column tree model over navigation items. The root is the invisible top
// of the tree: its children are the top-level rows. The model owns the root,
// and through it every item.
class NavPanelModel : public QAbstractItemModel {
    Q_OBJECT

public:
    explicit NavPanelModel(QObject* parent = nullptr);
    ~NavPanelModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // With a parent the new item is appended to its children; without one it
    // becomes the root.
    NavPanelItem* addItem(const QString& text, NavPanelItem* parent);
    void removeChildren(NavPanelItem* item);

    NavPanelItem* root() const { return m_root; }
    // The index of an item; invalid for the root and for null.
    QModelIndex indexOf(NavPanelItem* item) const;
    // Lets views redraw after items changed their enabled states.
    void refreshLayout();

public slots:
    void setItemSelected(NavPanelItem* item, bool selected);
    void setItemActive(NavPanelItem* item, bool active);

signals:
    void currentItemChanged(NavPanelItem* item);

private:
    NavPanelItem* itemOf(const QModelIndex& index) const;
    void emitItemChanged(NavPanelItem* item);

    NavPanelItem* m_root = nullptr;
};

} // namespace zor
