#pragma once

#include "panels/models/SorelTableModel.h"

#include <QPair>
#include <QVector>

// The grid that assigns the dataset's releases (rows) to the design's release roles (columns):
// "R1" or "V1" in the single-release design, "R1" and "R2" in the paired design, "V1", "R2" and
// "R3" in the triple design. Clicks follow each design's role rules, so the grid only reaches
// assignments the design allows. The main window stores the marked (role, release) pairs.
class ReleaseSiteMappingModel : public SorelTableModel {
    Q_OBJECT

public:
    // (group code, release id)
    using RoleRelease = QPair<int, int>;

    ReleaseSiteMappingModel(int datasetId, bool isVirtualRelease);

    // The role columns of the current study_type.
    void loadRoleColumns();
    // Reloads the releases of the given dataset and the stored role assignments, replacing
    // unapplied edits. The model's own dataset id is not changed.
    void setDatasetId(int datasetId);
    // Marks exactly the pairs whose release and role are in the grid.
    void setSelectedPairs(const QVector<RoleRelease>& pairs);
    // The marked cells, rows then columns in order.
    QVector<RoleRelease> selectedPairs() const;
    // Relabels the single-release column; without the virtual release only the first marked
    // release keeps R1.
    void setVirtualRelease(bool isVirtualRelease);
    void keepFirstCheckedRelease();

    bool isVirtualRelease() const { return isVirtualRelease_; }
    const QVector<int>& roleGroupIds() const { return roleGroupIds_; }
    const QVector<int>& releaseIds() const { return releaseIds_; }

    bool isEditable(int, int) const override { return true; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Ignores value and role; applies the role rule of the current study_type to the cell.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool anyMarkedIn(int column) const;
    void clickSingle(int row);
    void clickPaired(int row, int column);
    void clickTriple(int row, int column);

    bool isVirtualRelease_;
    QVector<int> roleGroupIds_;
    QVector<int> releaseIds_;
};
