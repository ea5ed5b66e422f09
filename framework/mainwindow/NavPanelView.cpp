/*
 * Sets up a tree view that shows no column header.
 */
#include "framework/mainwindow/NavPanelView.h"

namespace zor {

NavPanelView::NavPanelView(QWidget* parent) : QTreeView(parent)
{
    setExpandsOnDoubleClick(false);
    setHeaderHidden(true);
}

} // namespace zor
