#pragma once

#include "panels/models/SorelTableModel.h"

#include <QPair>
#include <QVector>

// The grid that maps the dataset's lots (rows) to tag-life datasets (columns 1 to n); column 0
// "Lot" shows the lot's name and holds, without a check box, the mark of a lot whose tag-life
// dataset is not among the columns. Each lot has at most one tag-life dataset. The main window
// writes the marked pairs into the lots table.
class TagLifeGroupMappingModel : public SorelTableModel {
    Q_OBJECT

public:
    // (lot id, tag-life dataset id)
    using LotTagLife = QPair<int, int>;

    explicit TagLifeGroupMappingModel(int datasetId);

    void loadLots();
    void loadTagLifeDatasets();
    // Reloads everything for the dataset, marks the stored lot assignments and stores them.
    void setDatasetId(int datasetId);
    // Marks each pair's cell; a tag-life dataset that is no column marks column 0, a lot that
    // is no row marks nothing.
    void setSelectedPairs(const QVector<LotTagLife>& pairs);
    // The marked cells of columns 1 to n, rows in order.
    QVector<LotTagLife> selectedPairs() const;

    const QVector<int>& lotIds() const { return lotIds_; }
    const QVector<int>& tagLifeDatasetIds() const { return tagLifeDatasetIds_; }

    bool isEditable(int, int column) const override { return column > 0; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Ignores value and role: a marked cell stays; an unmarked one becomes the row's only mark.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QVector<int> lotIds_;
    QVector<int> tagLifeDatasetIds_;
};
