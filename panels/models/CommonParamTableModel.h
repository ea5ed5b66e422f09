#pragma once

#include "panels/models/SorelTableModel.h"

#include <QVector>

// The grid of parameters equated across releases: one row per active detection site, columns
// "Survival", "Capture" and "Final Product". The estimation reads the stored map of
// common_params. Which cells may be marked depends on the design, the virtual release and the
// row; a click spreads its mark down (marking) or up (unmarking) the column.
class CommonParamTableModel : public SorelTableModel {
    Q_OBJECT

public:
    // Loads the dataset's active sites, then the marks from the settings (initializeFromSettings).
    explicit CommonParamTableModel(int datasetId);

    // Reloads the active sites and their names as a model reset (the row count may change);
    // the check map keeps its entries.
    void setDatasetId(int datasetId);
    // Fills the grid from common_params: nothing stored, or a map covering every cell, gives
    // every editable cell marked in the single-release design and an empty grid in the others.
    // Marks on cells that are not editable are dropped and the cleaned map is written back.
    void initializeFromSettings();

    // Final Product only in the last row, Survival and Capture never there; otherwise by the
    // design: single release every cell (not row 0 with a virtual release), paired release
    // not Survival of row 0, triple design Survival from row 3, Capture from row 2 on.
    bool isEditable(int row, int column) const override;

    // The check map without the marks of grid cells that are not editable (no check box shows
    // them); entries outside the grid are kept.
    QVariantMap shownCheckMap() const;

    const QVector<int>& siteIds() const { return siteIds_; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Ignores value and role: an unmarked cell marks itself and every cell below it, a marked
    // one unmarks itself and every cell above it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QVector<int> siteIds_;
};
