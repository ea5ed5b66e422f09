#pragma once

#include "estimation/likelihood/CheckMap.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>

// Base of the study set-up's check grids. The marked cells live in a check map; a copy of it,
// the stored check map, lives in the per-user settings under the model's settings key. Panels
// compare the two (isModified), apply (save) and discard edits (revert).
class SorelTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using CheckMap = sorel::CheckMap;

    // An empty grid: no rows, columns or labels, nothing read from the settings.
    SorelTableModel(int datasetId, int settingsKey);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Every index is user-checkable, editable or not.
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int datasetId() const { return datasetId_; }
    int settingsKey() const { return settingsKey_; }
    const CheckMap& checkMap() const { return checkMap_; }

    // Marks every editable cell.
    virtual void checkAll();
    // Marking inserts a true entry, unmarking removes the entry; either way dataChanged for
    // the cell.
    virtual void setChecked(int row, int column, bool marked);
    // The entry's value; false without an entry.
    virtual bool isChecked(int row, int column) const;
    // Sets the opposite of isChecked; returns the new state.
    virtual bool toggle(int row, int column);
    virtual bool isEditable(int row, int column) const = 0;

    // Unmarks every cell of the grid that is not editable.
    void uncheckNonEditable();
    // The map has exactly rows x columns entries (keys not looked at).
    bool coversAllCells(const QVariantMap& map) const;
    // The settings value under the key; empty when nothing is stored or the key is unknown.
    QVariantMap storedCheckMap() const;

    // The stored form: one entry per cell, key "row:column" in decimal, value the mark as a bool.
    static QVariantMap checkMapToVariantMap(const CheckMap& checkMap);
    // The estimation's reading of the stored form (sorel::checkMapFromVariantMap).
    static CheckMap checkMapFromVariantMap(const QVariantMap& map);

    QVariantMap checkMapAsVariantMap() const;
    bool differsFrom(const QVariantMap& map) const;
    // The grid has unapplied changes: it differs from the stored check map.
    bool isModified() const;
    // Empties the check map silently, then replays every entry, in (row, column) order,
    // through setChecked, so an override runs for each; then dataChanged for the whole grid,
    // whose emptied cells changed too.
    void setCheckMap(const QVariantMap& map);
    // Discards unapplied edits: setCheckMap with the stored check map.
    void revert() override;
    // Writes the check map under the settings key when the key is registered.
    void save();
    // After a reset of the settings store: revert when the key is registered.
    void syncWithSettings();

protected:
    bool isValid(const QModelIndex& index) const;
    // Qt::Checked or Qt::Unchecked for an editable cell; invalid (no check box) otherwise.
    QVariant checkStateData(int row, int column) const;
    // A check-box cell: white, centred, checkStateData for the check state; invalid for other
    // roles.
    QVariant checkCellData(int row, int column, int role) const;
    // White, or "#EFEFEF" for a cell that is not editable.
    QVariant shadedBackground(int row, int column) const;
    // Bold font in both orientations; display role the column label, or the row label
    // (empty when withRowLabels is false); empty text outside the labels.
    QVariant labelHeaderData(int section, Qt::Orientation orientation, int role,
                             bool withRowLabels) const;

    int datasetId_;
    int rowCount_ = 0;
    int columnCount_ = 0;
    int settingsKey_;
    QStringList columnLabels_;
    QStringList rowLabels_;
    CheckMap checkMap_;
};
