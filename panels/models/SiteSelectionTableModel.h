#pragma once

#include "panels/models/SorelTableModel.h"

#include <QVector>

// The grid behind "Active Sites": one row per detection site of the dataset and the column
// "Status". The leading sites the design needs are always active and show "Required" (the
// virtual release's site "Virtual") instead of a check box. Marks form an unbroken run from
// the first site. The main window writes the active flags into the sites table.
class SiteSelectionTableModel : public SorelTableModel {
    Q_OBJECT

public:
    explicit SiteSelectionTableModel(int datasetId);

    // Reloads the sites of the given dataset and marks the active ones, then stores the marks.
    // The model's own dataset id is not changed.
    void setDatasetId(int datasetId);

    const QVector<int>& siteIds() const { return siteIds_; }
    // One per row: marked, or one of the required leading rows.
    const QVector<bool>& activeFlags() const { return activeFlags_; }

    // The base's marking, then the row's active flag follows.
    void setChecked(int row, int column, bool marked) override;
    // Replays the stored marks and recomputes every row's flag, so a row the stored map leaves
    // unmarked is never still written as active.
    void revert() override;
    // Rows from the required count on.
    bool isEditable(int row, int column) const override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Ignores value and role: a marked row unmarks itself and every row after it, an unmarked
    // row marks itself and every row before it. Emits activeSitesChanged.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void activeSitesChanged();

private:
    // minimumSiteCount of the current using_virtual_release, read at each use.
    static int requiredCount();
    static bool usingVirtualRelease();

    QVector<int> siteIds_;
    QVector<bool> activeFlags_;
};
