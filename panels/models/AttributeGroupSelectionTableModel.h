#pragma once

#include "panels/models/SorelTableModel.h"

#include <QList>
#include <QMap>

namespace sorel {

// The groups of one attribute with their tag counts and a "Select" column; the multi-run model
// adds a last view row "Pool All". The check map covers every attribute at once: one grid row
// per group of every attribute (attributes by id, groups by name), then one "Pool All" grid row
// per attribute, so one stored map keeps the choices of all attributes.
class AttributeGroupSelectionTableModel : public SorelTableModel {
    Q_OBJECT

public:
    AttributeGroupSelectionTableModel(int datasetId, bool poolAll, int settingsKey);

    // Shows selected_attribute (else the dataset's first attribute) with the stored choices;
    // without stored choices selects everything and stores that.
    void initialize();
    // Column labels: the attribute's name ("Group" when unknown), "Count", "Select".
    void loadColumns();
    // Reloads the groups, their counts and tag counts.
    void loadRows();
    // Shows another attribute (none, -1: the dataset's first); the check map is not touched.
    void setAttributeId(int attributeId);
    void setDatasetId(int datasetId) { datasetId_ = datasetId; }

    int attributeId() const { return attributeId_; }
    bool poolAll() const { return poolAll_; }
    // The grid row (check-map row) of a view row; -1 for the "Pool All" row of an attribute
    // without groups, which has no grid row.
    int globalRow(int viewRow) const;

    // Only "Select" (column 2) of a grid row (row -1 is none).
    bool isEditable(int row, int column) const override;
    // Marks Select of every group grid row of every attribute, and of every "Pool All" row.
    void checkAll() override;

    // The groups, in view order and without "Pool All", whose Select is marked.
    QList<int> selectedGroups() const;
    // Sets Select of every view row, "Pool All" included (a row without a grid row has none).
    void setAllSelected(bool selected);
    bool isPoolAllSelected() const;
    // Select is marked in every view row that has a grid row.
    bool allSelected() const;
    // The stored check map base with, among the groups of the attribute, only these marked:
    // the choice of just those groups, the other attributes' choices kept.
    QVariantMap choosing(const QVariantMap& base, int attributeId,
                         const QList<int>& groupIds) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Ignores value and role: toggles an editable cell and emits selectionChanged; always true.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void selectionChanged();

private:
    // The attribute shown for a choice: the choice itself, or for none (-1) the dataset's first
    // attribute, as at construction; -1 when the dataset has none.
    int shownAttribute(int attributeId) const;

    static constexpr int SelectColumn = 2;

    bool isPoolAllRow(int viewRow) const;
    // The grid row of the attribute's group at position viewRow of its groups.
    int gridRow(int attributeId, int viewRow) const;
    // Grid rows are not view rows: the base's dataChanged may name the wrong cell.
    void selectColumnChanged();

    int attributeId_ = -1;
    bool poolAll_;
    QList<int> groupIds_;
    QMap<int, QString> groupNames_;
    QMap<int, int> groupTagCounts_;
    int poolAllCount_ = 0;
    QMap<int, int> groupCounts_;
    int totalGroups_ = 0;
};

} // namespace sorel
