/*
 * Keeps the ticks of a tree consistent in both directions. A toggle is pushed down to every
 * descendant and recomputed upwards through the parents, while the stored selection text is
 * written and read by the leaves alone, purely by position. Items own their children, know their
 * own row and pass each change to the model, either as a single item or as the whole range of a
 * parent's children.
 */
#include "reports/output/CheckableTreeItem.h"

#include "reports/output/CheckableTreeModel.h"

namespace sorel {

CheckableTreeItem::CheckableTreeItem(CheckableTreeModel* model, int row, const QString& text,
                                     CheckableTreeItem* parent)
    : model_(model), text_(text), row_(row), parent_(parent)
{
}

CheckableTreeItem::~CheckableTreeItem()
{
    qDeleteAll(children_);
}

CheckableTreeItem* CheckableTreeItem::child(int row) const
{
    return row >= 0 && row < children_.size() ? children_[row] : nullptr;
}

CheckableTreeItem* CheckableTreeItem::appendChild(const QString& text,
                                                  const QList<QVariant>& data)
{
    // The row is the child count before the append, so it equals the item's place in children_;
    // the model builds its indexes from it.
    CheckableTreeItem* item = model_->createItem(this, children_.size(), text, data);
    children_.append(item);
    return item;
}

void CheckableTreeItem::toggle()
{
    checkState_ = checkState_ == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    // The parents read only this item's new state, so they can be recomputed before the
    // descendants follow.
    if (parent_)
        parent_->updateFromChildren();
    if (!children_.isEmpty()) {
        for (CheckableTreeItem* c : children_)
            c->setCheckStateRecursive(checkState_);
        announceChildren();
    }
    if (model_)
        model_->itemChanged(this, this);
}

void CheckableTreeItem::setCheckStateRecursive(int state)
{
    checkState_ = state;
    if (children_.isEmpty())
        return;
    for (CheckableTreeItem* c : children_)
        c->setCheckStateRecursive(state);
    announceChildren();
}

void CheckableTreeItem::updateFromChildren()
{
    if (children_.isEmpty())
        return;
    int checked = 0;
    int partial = 0;
    for (const CheckableTreeItem* c : children_) {
        if (c->checkState_ == Qt::Checked)
            ++checked;
        else if (c->checkState_ == Qt::PartiallyChecked)
            ++partial;
    }
    // A partially checked child makes its parent partially checked.
    const int state = checked == children_.size()
                          ? Qt::Checked
                          : (checked > 0 || partial > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
    // Ancestors derive from this state, so an unchanged one ends the climb. With three children,
    // ticking a second one leaves the parent at partially checked and stops here.
    if (state == checkState_)
        return;
    checkState_ = state;
    if (model_)
        model_->itemChanged(this, this);
    if (parent_)
        parent_->updateFromChildren();
}

void CheckableTreeItem::setEnabled(bool enabled)
{
    const bool old = enabled_;
    enabled_ = enabled;
    // Children are visited even when this item's flag stays the same, since theirs may differ from
    // it.
    for (CheckableTreeItem* c : children_)
        c->setEnabled(enabled);
    if (old != enabled && model_)
        model_->itemChanged(this, this);
}

void CheckableTreeItem::selectionString(QString& out) const
{
    if (children_.isEmpty()) {
        out += checkState_ == Qt::Checked ? QStringLiteral("1:") : QStringLiteral("0:");
        return;
    }
    for (const CheckableTreeItem* c : children_)
        c->selectionString(out);
}

void CheckableTreeItem::applySelectionString(QString& in)
{
    if (children_.isEmpty()) {
        checkState_ = !in.isEmpty() && in.at(0) == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked;
        // Dropping the digit and its colon leaves the next leaf's entry in front: "1:0:1:" becomes
        // "0:1:". The shared text is what carries the position from leaf to leaf.
        in.remove(0, 2);
        return;
    }
    for (CheckableTreeItem* c : children_)
        c->applySelectionString(in);
    announceChildren();
}

void CheckableTreeItem::announceChildren()
{
    if (model_ && !children_.isEmpty())
        model_->itemChanged(children_.first(), children_.last());
}

} // namespace sorel
