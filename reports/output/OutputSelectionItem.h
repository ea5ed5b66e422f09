#pragma once

#include "reports/output/CheckableTreeItem.h"

namespace sorel {

// Kinds of output-tree items.
enum OutputType { ReportOutput = 0, PlotOutput = 1, GroupOutput = 2 };

// An item of the output tree: a group, or a leaf naming a report kind or a plot kind.
class OutputSelectionItem : public CheckableTreeItem {
public:
    // A group (GroupOutput, id -1).
    OutputSelectionItem(CheckableTreeModel* model, int row, const QString& text,
                        CheckableTreeItem* parent);
    // A leaf of the given output type and id.
    OutputSelectionItem(CheckableTreeModel* model, int row, const QString& text, int outputType,
                        int outputId, CheckableTreeItem* parent);

    // Appends, in tree order, the ids of the enabled, ticked report (or plot) leaves below a
    // group, or of this leaf.
    void collectReports(QList<int>& out) const;
    void collectPlots(QList<int>& out) const;

    int outputType() const { return outputType_; }
    int outputId() const { return outputId_; }

private:
    void collect(int type, QList<int>& out) const;

    int outputType_;
    int outputId_;
};

} // namespace sorel
