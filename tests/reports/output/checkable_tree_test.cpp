/*
 * Exercises a two-level checkable tree model through the ordinary item-model calls: ticks, flags,
 * structure, signals and the text form of a selection. A small concrete subclass builds a fixed
 * tree, and its helpers turn an item into an index so that a click goes through setData and a
 * state is read through data. Each test builds a tree of its own, so no ticks pass from one test
 * to the next. States are compared as numbers: 0, 1 and 2 are Qt's unchecked, partially checked
 * and checked.
 */
#include "reports/output/CheckableTreeModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A two-branch tree: A with leaves a1 a2 a3, B with leaf b1.
class Tree : public sorel::CheckableTreeModel {
public:
    Tree()
    {
        // The root has no text and no parent. It stands behind the invalid index, so A and B are
        // the model's top-level rows.
        auto* root = new sorel::CheckableTreeItem(this, 0, QString(), nullptr);
        setRoot(root);
        a = root->appendChild(QStringLiteral("A"), {});
        for (const char* t : {"a1", "a2", "a3"})
            a->appendChild(QString::fromLatin1(t), {});
        b = root->appendChild(QStringLiteral("B"), {});
        b->appendChild(QStringLiteral("b1"), {});
        // The disabling test needs an enabled branch to start from, since setEnabled signals only
        // a real change.
        for (auto* item : {a, b})
            item->setEnabled(true);
    }
    sorel::CheckableTreeItem* createItem(sorel::CheckableTreeItem* parent, int row,
                                         const QString& text, const QList<QVariant>&) override
    {
        return new sorel::CheckableTreeItem(this, row, text, parent);
    }
    int state(sorel::CheckableTreeItem* item) const
    {
        return data(indexOf(item), Qt::CheckStateRole).toInt();
    }
    // Passes Qt::Checked whatever the item's state, because setData toggles and ignores the value:
    // the same call ticks an unticked leaf and unticks a ticked one.
    void click(sorel::CheckableTreeItem* item)
    {
        setData(indexOf(item), Qt::Checked, Qt::CheckStateRole);
    }
    sorel::CheckableTreeItem* a = nullptr;
    sorel::CheckableTreeItem* b = nullptr;
};

} // namespace

TEST(CheckableTreeModel, BranchStateFollowsItsLeavesAndAClickSpreads)
{
    Tree tree;
    auto* a1 = tree.a->child(0);
    auto* a2 = tree.a->child(1);
    auto* a3 = tree.a->child(2);
    tree.click(a1);
    EXPECT_EQ(tree.state(a1), 2);
    EXPECT_EQ(tree.state(tree.a), 1);
    // A partly ticked branch ticks all its leaves; a second click unticks all.
    tree.click(tree.a);
    EXPECT_EQ(tree.state(tree.a), 2);
    for (auto* leaf : {a1, a2, a3})
        EXPECT_EQ(tree.state(leaf), 2);
    // With a2 off, a1 and a3 are still ticked, so A drops from 2 to 1. Ticking a2 again completes
    // the three and A returns to 2 without being clicked itself.
    tree.click(a2);
    EXPECT_EQ(tree.state(tree.a), 1);
    tree.click(a2);
    EXPECT_EQ(tree.state(tree.a), 2);
    tree.click(tree.a);
    for (auto* leaf : {a1, a2, a3})
        EXPECT_EQ(tree.state(leaf), 0);
    EXPECT_EQ(tree.state(tree.a), 0);
    // Ticking the only leaf of B checks B; unticking it unchecks B.
    tree.click(tree.b->child(0));
    // A branch with one leaf has no partial state: it goes from 0 straight to 2 and back.
    EXPECT_EQ(tree.state(tree.b), 2);
    tree.click(tree.b->child(0));
    EXPECT_EQ(tree.state(tree.b), 0);
}

TEST(CheckableTreeModel, SetDataIgnoresTheValueAndOtherRolesAreRefused)
{
    Tree tree;
    auto* leaf = tree.b->child(0);
    tree.click(leaf);
    ASSERT_EQ(tree.state(leaf), 2);
    // Checked on a checked item unchecks it.
    EXPECT_TRUE(tree.setData(tree.indexOf(leaf), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(tree.state(leaf), 0);
    EXPECT_FALSE(tree.setData(tree.indexOf(leaf), QStringLiteral("x"), Qt::EditRole));
    EXPECT_FALSE(tree.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
}

TEST(CheckableTreeModel, StructureFlagsAndHeader)
{
    Tree tree;
    EXPECT_EQ(tree.rowCount(), 2);
    EXPECT_EQ(tree.columnCount(), 1);
    const QModelIndex a = tree.index(0, 0);
    EXPECT_EQ(tree.data(a, Qt::DisplayRole).toString(), QStringLiteral("A"));
    EXPECT_EQ(tree.rowCount(a), 3);
    const QModelIndex a2 = tree.index(1, 0, a);
    EXPECT_EQ(tree.data(a2, Qt::DisplayRole).toString(), QStringLiteral("a2"));
    // Index equality covers row, column, internal pointer and model, so parent() has to rebuild
    // the very index that index(0, 0) gave.
    EXPECT_EQ(tree.parent(a2), a);
    EXPECT_FALSE(tree.parent(a).isValid());
    // Row 3 is one past A's last leaf, and -1 in the next check lies before the first row.
    EXPECT_FALSE(tree.index(3, 0, a).isValid());
    EXPECT_FALSE(tree.index(-1, 0).isValid());
    EXPECT_TRUE(tree.flags(a) & Qt::ItemIsAutoTristate);
    EXPECT_FALSE(tree.flags(a2) & Qt::ItemIsAutoTristate);
    EXPECT_TRUE(tree.flags(a2) & Qt::ItemIsUserCheckable);
    EXPECT_EQ(tree.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_FALSE(tree.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_FALSE(tree.data(a, Qt::ToolTipRole).isValid());
}

TEST(CheckableTreeModel, DisablingABranchDisablesItsLeavesAndKeepsTheirTicks)
{
    Tree tree;
    tree.click(tree.a);
    // The spy is made after the click, whose own signals would otherwise be counted.
    QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
    tree.a->setEnabled(false);
    EXPECT_EQ(changed.count(), 4); // the branch and each of its leaves
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(tree.flags(tree.indexOf(tree.a->child(r))) & Qt::ItemIsEnabled);
        EXPECT_EQ(tree.state(tree.a->child(r)), 2);
    }
    tree.a->setEnabled(false);
    EXPECT_EQ(changed.count(), 4);
}

TEST(CheckableTreeModel, SelectionTextRoundTripsShortAndLongTexts)
{
    Tree tree;
    tree.click(tree.a->child(1));
    tree.click(tree.b->child(0));
    // One digit and a colon for each leaf in tree order, with no entry for the branches: a1 0, a2
    // 1, a3 0, b1 1.
    EXPECT_EQ(tree.selectionString(), QStringLiteral("0:1:0:1:"));

    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1:1:1:0:", "1:1:1:0:"},
        {"1:", "1:0:0:0:"},          // short: the rest unticked
        {"0:0:1:1:1:1:", "0:0:1:1:"}, // long: the tail unused
        {"", "0:0:0:0:"},
    };
    for (const Case& c : cases) {
        Tree fresh;
        fresh.applySelectionString(QString::fromLatin1(c.text));
        EXPECT_EQ(fresh.selectionString(), QString::fromLatin1(c.expected)) << c.text;
        // Branches keep their own state until clicked.
        EXPECT_EQ(fresh.state(fresh.a), 0) << c.text;
    }
}
