#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace sorel {

class CheckableTreeModel;

// One item of a checkable tree: a text, a tri-state check state (Qt::CheckState values) and an
// enabled flag. Leaves hold 0 or 2; an item with children shows 1 when some of its leaves are
// ticked. Every visible change is told to the model, which tells the views.
class CheckableTreeItem {
public:
    CheckableTreeItem(CheckableTreeModel* model, int row, const QString& text,
                      CheckableTreeItem* parent);
    // Deletes the children first.
    virtual ~CheckableTreeItem();

    CheckableTreeItem(const CheckableTreeItem&) = delete;
    CheckableTreeItem& operator=(const CheckableTreeItem&) = delete;

    // The child at row; null outside the children.
    CheckableTreeItem* child(int row) const;
    int childCount() const { return children_.size(); }
    // Asks the model for a new child at the end (row = current child count) and appends it.
    CheckableTreeItem* appendChild(const QString& text, const QList<QVariant>& data);

    // The user's click: checked becomes unchecked, anything else checked; the parent chain
    // recomputes from its children and every descendant takes the new state.
    void toggle();
    // Takes the state, and so does every descendant.
    void setCheckStateRecursive(int state);
    // 2 when every child is checked, 1 when some is, 0 when none is; a change travels up.
    void updateFromChildren();
    // Sets the flag on the item and all its descendants.
    void setEnabled(bool enabled);

    // Appends "1:" or "0:" per leaf, depth first in tree order.
    void selectionString(QString& out) const;
    // Leaves take the state of the text's first character ('1' checked, anything else or an
    // exhausted text unchecked) and consume two characters. Branches are not recomputed.
    void applySelectionString(QString& in);

    const QString& text() const { return text_; }
    int row() const { return row_; }
    CheckableTreeItem* parent() const { return parent_; }
    int checkState() const { return checkState_; }
    bool isEnabled() const { return enabled_; }
    bool isLeaf() const { return children_.isEmpty(); }

private:
    // Tells the model of the range from the first to the last child.
    void announceChildren();

    QList<CheckableTreeItem*> children_;
    CheckableTreeModel* model_;
    QString text_;
    int row_;
    CheckableTreeItem* parent_;
    int checkState_ = Qt::Unchecked;
    bool enabled_ = true;
};

} // namespace sorel
