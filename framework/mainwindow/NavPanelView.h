#pragma once

#include <QTreeView>

namespace zor {

// The navigation tree. Double-click is reserved for activating an item, so it
// neither expands nor collapses.
class NavPanelView : public QTreeView {
    Q_OBJECT

public:
    explicit NavPanelView(QWidget* parent = nullptr);
};

} // namespace zor
