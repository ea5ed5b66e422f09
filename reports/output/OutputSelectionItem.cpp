/*
 * Ties each tree item to a report kind, a plot kind or a group, and gathers the ids of the ticked
 * leaves in one recursive walk that both public collectors share. The walk adds to the caller's
 * list without clearing it, so the results of several groups can be joined.
 */
#include "reports/output/OutputSelectionItem.h"

namespace sorel {

OutputSelectionItem::OutputSelectionItem(CheckableTreeModel* model, int row, const QString& text,
                                         CheckableTreeItem* parent)
    : CheckableTreeItem(model, row, text, parent), outputType_(GroupOutput), outputId_(-1)
{
}

OutputSelectionItem::OutputSelectionItem(CheckableTreeModel* model, int row, const QString& text,
                                         int outputType, int outputId, CheckableTreeItem* parent)
    : CheckableTreeItem(model, row, text, parent), outputType_(outputType), outputId_(outputId)
{
}

void OutputSelectionItem::collectReports(QList<int>& out) const
{
    collect(ReportOutput, out);
}

void OutputSelectionItem::collectPlots(QList<int>& out) const
{
    collect(PlotOutput, out);
}

void OutputSelectionItem::collect(int type, QList<int>& out) const
{
    if (outputType_ == GroupOutput) {
        // The cast needs every item below a group to be an OutputSelectionItem, which the model's
        // createItem() must ensure.
        for (int r = 0; r < childCount(); ++r)
            static_cast<const OutputSelectionItem*>(child(r))->collect(type, out);
        return;
    }
    // A disabled leaf keeps its tick but is left out until it is enabled again.
    if (outputType_ == type && isEnabled() && checkState() == Qt::Checked)
        out.append(outputId_);
}

} // namespace sorel
