// The navigation tree: its structure as a model, how items are drawn from
// their type and state, and removal of children.
#include "framework/mainwindow/NavPanelItem.h"
#include "framework/mainwindow/NavPanelModel.h"
#include "framework/mainwindow/NavPanelView.h"

#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using zor::NavPanelItem;
using zor::NavPanelModel;

namespace {

// Builds small navigation trees and checks them through the item model interface that a view would
// use. Items are added under a root that stands for the invalid index and is not a row itself, so
// its children are the top-level rows. Text, colour, font and icon are asked for by role and
// follow the item's type, its two enabled states and its selected and active marks. Changes to the
// tree or to the marks made through the model are checked by the signals they emit. The model
// member has to come before the root member, because the root's initializer calls it.
struct Tree {
    NavPanelModel model;
    NavPanelItem* root = model.addItem(QStringLiteral("root"), nullptr);
};

// Returns a null image when there is no decoration. Images are compared because QPixmap has no
// equality operator for its content.
QImage decorationImage(const NavPanelModel& model, const QModelIndex& index)
{
    const QVariant decoration = model.data(index, Qt::DecorationRole);
    return decoration.isValid() ? decoration.value<QPixmap>().toImage() : QImage();
}

// The images are registered by the model, so a NavPanelModel has to have been created before this
// finds them.
QImage resourceImage(const char* name)
{
    return QPixmap(QStringLiteral(":/zorui/") + QLatin1String(name)).toImage();
}

} // namespace

TEST(NavPanelModel, OnlyTheRootMeansNoRows)
{
    Tree tree;
    // The root exists, but rowCount() of the invalid index counts its children, of which there are
    // none yet.
    EXPECT_EQ(tree.model.rowCount(QModelIndex()), 0);
    EXPECT_FALSE(tree.model.index(0, 0).isValid());
    EXPECT_EQ(tree.model.columnCount(), 1);
    EXPECT_FALSE(tree.model.headerData(0, Qt::Horizontal).isValid());
    // The root has no parent to be listed in and still reports row 0.
    EXPECT_EQ(tree.root->row(), 0);
    EXPECT_EQ(tree.root->type, int(zor::NavDefaultItem));
}

TEST(NavPanelModel, IndexesAndParentsFollowTheTree)
{
    Tree tree;
    NavPanelItem* section = tree.model.addItem(QStringLiteral("Data"), tree.root);
    NavPanelItem* load = tree.model.addItem(QStringLiteral("Load"), section);
    NavPanelItem* report = tree.model.addItem(QStringLiteral("Report"), section);
    NavPanelItem* other = tree.model.addItem(QStringLiteral("Other"), tree.root);

    EXPECT_EQ(tree.model.rowCount(), 2);
    const QModelIndex sectionIndex = tree.model.index(0, 0);
    // An index carries its item as the internal pointer, which is how the tests get from a
    // position back to the item.
    EXPECT_EQ(sectionIndex.internalPointer(), section);
    EXPECT_EQ(tree.model.index(1, 0).internalPointer(), other);
    EXPECT_EQ(tree.model.rowCount(sectionIndex), 2);
    const QModelIndex reportIndex = tree.model.index(1, 0, sectionIndex);
    EXPECT_EQ(reportIndex.internalPointer(), report);
    EXPECT_EQ(tree.model.parent(reportIndex), sectionIndex);
    // The parent of a top-level row is the root, and the root is expressed as an invalid index.
    EXPECT_FALSE(tree.model.parent(sectionIndex).isValid());
    EXPECT_FALSE(tree.model.parent(QModelIndex()).isValid());
    EXPECT_EQ(tree.model.data(reportIndex).toString(), QStringLiteral("Report"));

    EXPECT_EQ(load->row(), 0);
    EXPECT_EQ(report->row(), 1);
    // The valid rows here are 0 and 1; the positions just outside give a null item and an invalid
    // index, and so does column 1, as the tree has a single column.
    EXPECT_EQ(section->child(-1), nullptr);
    EXPECT_EQ(section->child(2), nullptr);
    EXPECT_FALSE(tree.model.index(-1, 0, sectionIndex).isValid());
    EXPECT_FALSE(tree.model.index(2, 0, sectionIndex).isValid());
    EXPECT_FALSE(tree.model.index(0, 1, sectionIndex).isValid());

    NavPanelItem stray(QStringLiteral("stray"), &tree.model, section);
    EXPECT_EQ(stray.row(), -1); // its parent does not list it
}

TEST(NavPanelModel, AddingAnnouncesOneRowAtTheEnd)
{
    Tree tree;
    NavPanelItem* section = tree.model.addItem(QStringLiteral("Data"), tree.root);
    tree.model.addItem(QStringLiteral("first"), section);
    QSignalSpy inserted(&tree.model, &QAbstractItemModel::rowsInserted);
    tree.model.addItem(QStringLiteral("second"), section);
    tree.model.addItem(QStringLiteral("top"), tree.root);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(0).at(0).value<QModelIndex>(), tree.model.index(0, 0));
    // The signal's arguments are parent, first row and last row. The section already held one
    // child at row 0, so the new one is announced as 1 to 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
    // A top-level insertion is announced under an invalid parent index.
    EXPECT_FALSE(inserted.at(1).at(0).value<QModelIndex>().isValid());
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
}

TEST(NavPanelModel, RemovingChildrenDeletesThemAndAnnouncesTheirRows)
{
    Tree tree;
    NavPanelItem* section = tree.model.addItem(QStringLiteral("Reports"), tree.root);
    // QPointer turns null when its object is deleted, which lets the test see the deletion without
    // touching freed memory.
    QPointer<NavPanelItem> a = tree.model.addItem(QStringLiteral("a"), section);
    QPointer<NavPanelItem> b = tree.model.addItem(QStringLiteral("b"), section);
    QPointer<NavPanelItem> grandChild = tree.model.addItem(QStringLiteral("c"), b);

    QSignalSpy removed(&tree.model, &QAbstractItemModel::rowsRemoved);
    tree.model.removeChildren(a); // no children: nothing announced
    tree.model.removeChildren(nullptr);
    EXPECT_EQ(removed.count(), 0);

    tree.model.removeChildren(section);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).value<QModelIndex>(), tree.model.index(0, 0));
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    // Both children go in one announcement covering rows 0 to 1. The grandchild is deleted along
    // with its parent and gets no signal of its own.
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(grandChild.isNull());
    EXPECT_EQ(section->childCount(), 0);
}

TEST(NavPanelItem, DeletedOnItsOwnLeavesItsParentsList)
{
    Tree tree;
    NavPanelItem* section = tree.model.addItem(QStringLiteral("s"), tree.root);
    NavPanelItem* item = tree.model.addItem(QStringLiteral("x"), section);
    tree.model.addItem(QStringLiteral("y"), section);
    // Deleting an item directly takes it out of its parent's list as well, so the item after it
    // moves up to row 0.
    delete item;
    EXPECT_EQ(section->childCount(), 1);
    EXPECT_EQ(section->child(0)->itemText(), QStringLiteral("y"));
}

// How each type is drawn in its three enabled states.
TEST(NavPanelModel, LookFollowsTypeAndEnabledStates)
{
    // ActionDisabled switches off just the action through setEnabled(false). BothDisabled uses
    // setItemEnabled(false), which clears the item's own flag and the action together.
    enum State { Enabled, ActionDisabled, BothDisabled };
    struct Case {
        int type;
        State state;
        Qt::GlobalColor color;
        bool italic;
        bool bold;
        const char* icon; // null: no decoration
    };
    // Types 4, 6 and 9 are black in whichever state is listed; the others go from blue to light
    // gray when disabled. Disabling makes the font italic and takes away the bold of type 4. Type
    // 8 is italic even when enabled. The icon depends on the type and stays when the item is
    // disabled. Type 3 looks like the default type 0.
    const Case cases[] = {
        {0, Enabled, Qt::blue, false, false, nullptr},
        {0, ActionDisabled, Qt::lightGray, true, false, nullptr},
        {0, BothDisabled, Qt::lightGray, true, false, nullptr},
        {1, Enabled, Qt::blue, false, false, nullptr},
        {2, Enabled, Qt::blue, false, false, "npm_report.png"},
        {2, BothDisabled, Qt::lightGray, true, false, "npm_report.png"},
        {4, Enabled, Qt::black, false, true, nullptr},
        {4, ActionDisabled, Qt::black, true, false, nullptr},
        {4, BothDisabled, Qt::black, true, false, nullptr},
        {5, Enabled, Qt::blue, false, false, "npm_plot.png"},
        {5, ActionDisabled, Qt::lightGray, true, false, "npm_plot.png"},
        {6, Enabled, Qt::black, false, false, nullptr},
        {6, BothDisabled, Qt::black, true, false, nullptr},
        {8, Enabled, Qt::blue, true, false, nullptr},
        {8, BothDisabled, Qt::lightGray, true, false, nullptr},
        {9, Enabled, Qt::black, false, false, nullptr},
        {9, ActionDisabled, Qt::black, true, false, nullptr},
        {3, Enabled, Qt::blue, false, false, nullptr},
    };
    for (const Case& c : cases) {
        Tree tree;
        NavPanelItem* item = tree.model.addItem(QStringLiteral("item"), tree.root);
        // The type is set after the item was added, so the model has to work out the look when it
        // is asked, not when the item is created.
        item->type = c.type;
        if (c.state == ActionDisabled)
            item->setEnabled(false);
        else if (c.state == BothDisabled)
            item->setItemEnabled(false);
        const QModelIndex index = tree.model.index(0, 0);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " state " << c.state);
        EXPECT_EQ(tree.model.data(index, Qt::ForegroundRole).value<QColor>(), QColor(c.color));
        const QFont font = tree.model.data(index, Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(font.bold(), c.bold);
        if (c.icon)
            EXPECT_EQ(decorationImage(tree.model, index), resourceImage(c.icon));
        else
            EXPECT_FALSE(tree.model.data(index, Qt::DecorationRole).isValid());
        // A role the model has no answer for gives an invalid variant.
        EXPECT_FALSE(tree.model.data(index, Qt::ToolTipRole).isValid());
    }
}

TEST(NavPanelModel, OwnFlagOffAloneChangesTheColourButNotTheFont)
{
    struct Case {
        int type;
        Qt::GlobalColor color;
        bool bold;
    };
    // The font follows the action, while the colour turns gray when either flag is off. With the
    // own flag off and the action on, a command is therefore gray but upright, and a section stays
    // black and bold.
    for (const Case& c : {Case{zor::NavCommandItem, Qt::lightGray, false},
                          Case{zor::NavSectionItem, Qt::black, true}}) {
        Tree tree;
        NavPanelItem* item = tree.model.addItem(QStringLiteral("item"), tree.root);
        item->type = c.type;
        // The order matters: this call switches off the action too, so the action has to be
        // enabled again afterwards to reach the mixed state.
        item->setItemEnabled(false);
        item->setEnabled(true); // action back on, own flag still off
        const QModelIndex index = tree.model.index(0, 0);
        EXPECT_EQ(tree.model.data(index, Qt::ForegroundRole).value<QColor>(), QColor(c.color));
        const QFont font = tree.model.data(index, Qt::FontRole).value<QFont>();
        EXPECT_FALSE(font.italic());
        EXPECT_EQ(font.bold(), c.bold);
    }
}

TEST(NavPanelItem, EnablingReachesEveryDescendant)
{
    Tree tree;
    NavPanelItem* section = tree.model.addItem(QStringLiteral("s"), tree.root);
    NavPanelItem* child = tree.model.addItem(QStringLiteral("c"), section);
    NavPanelItem* grandChild = tree.model.addItem(QStringLiteral("g"), child);
    grandChild->type = zor::NavReportItem;
    // One call on the section reaches the child and the grandchild, and clears both the own flag
    // and the action of each.
    section->setItemEnabled(false);
    for (NavPanelItem* item : {section, child, grandChild}) {
        EXPECT_FALSE(item->isItemEnabled());
        EXPECT_FALSE(item->isEnabled());
    }
    // The grandchild is two levels below the section, so its index is looked up from the item
    // instead of being built row by row.
    const QModelIndex grandIndex = tree.model.indexOf(grandChild);
    EXPECT_EQ(grandIndex.internalPointer(), grandChild);
    EXPECT_TRUE(tree.model.data(grandIndex, Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(tree.model.data(grandIndex, Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::lightGray));
    section->setItemEnabled(true);
    for (NavPanelItem* item : {section, child, grandChild}) {
        EXPECT_TRUE(item->isItemEnabled());
        EXPECT_TRUE(item->isEnabled());
    }
    // The way back is complete: the report item has its enabled colour again.
    EXPECT_EQ(tree.model.data(grandIndex, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
}

TEST(NavPanelModel, SelectedAndActiveIconsReplaceTheTypeIcon)
{
    Tree tree;
    tree.model.addItem(QStringLiteral("first"), tree.root);
    NavPanelItem* report = tree.model.addItem(QStringLiteral("report"), tree.root);
    report->type = zor::NavReportItem;
    const QModelIndex index = tree.model.index(1, 0);

    QSignalSpy changed(&tree.model, &QAbstractItemModel::dataChanged);
    // The marks are set through the model and not on the item, so that the model can emit
    // dataChanged for the row.
    tree.model.setItemActive(report, true);
    EXPECT_EQ(decorationImage(tree.model, index), resourceImage("npm_active.png"));
    // The item is now active and selected at once, and the selected icon wins.
    tree.model.setItemSelected(report, true);
    EXPECT_TRUE(report->selected);
    EXPECT_EQ(decorationImage(tree.model, index), resourceImage("npm_selected.png"));
    // Both marks are taken off before the check, as either one would still hide the report icon.
    tree.model.setItemSelected(report, false);
    tree.model.setItemActive(report, false);
    EXPECT_EQ(decorationImage(tree.model, index), resourceImage("npm_report.png"));

    // There is one signal for each of the four calls, and each covers just the report's cell:
    // first and last index are the same.
    ASSERT_EQ(changed.count(), 4);
    for (const QList<QVariant>& args : changed) {
        EXPECT_EQ(args.at(0).value<QModelIndex>(), index);
        EXPECT_EQ(args.at(1).value<QModelIndex>(), index);
    }
}

TEST(NavPanelModel, IconsAreEmbedded)
{
    NavPanelModel model; // registers the images
    for (const char* name :
         {"npm_report.png", "npm_plot.png", "npm_selected.png", "npm_active.png"}) {
        const QImage image = resourceImage(name);
        EXPECT_FALSE(image.isNull()) << name;
        // Every icon is 16 by 16 pixels, so swapping one for another does not change the space it
        // takes.
        EXPECT_EQ(image.size(), QSize(16, 16)) << name;
    }
}

TEST(NavPanelView, ReservesDoubleClickAndHidesItsHeader)
{
    zor::NavPanelView view;
    // With expansion by double click off, a double click can be used for something else without
    // also opening or closing the branch.
    EXPECT_FALSE(view.expandsOnDoubleClick());
    EXPECT_TRUE(view.isHeaderHidden());
}
