/*
 * Keeps two parallel pairs of lists, lot ids with row labels and tag-life ids with column labels,
 * and translates between grid cells and id pairs. Loading fills the lists, setSelectedPairs()
 * turns stored pairs into marks, and selectedPairs() turns marks back into pairs. Tag-life columns
 * are shifted by one because column 0 holds the lot name.
 */
#include "panels/models/TagLifeGroupMappingModel.h"

#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"


TagLifeGroupMappingModel::TagLifeGroupMappingModel(int datasetId)
    : SorelTableModel(datasetId, sorel::TagLifeGroupMappingKey)
{
    // Construction loads just the axes; stored assignments are marked by setDatasetId().
    loadLots();
    loadTagLifeDatasets();
}

void TagLifeGroupMappingModel::loadLots()
{
    const QMap<int, QString> lots = LotsController().lotNames(datasetId_);
    beginResetModel();
    // A QMap returns keys and values in the same ascending key order, so lotIds_[row] and
    // rowLabels_[row] describe the same lot.
    lotIds_ = lots.keys().toVector();
    rowLabels_ = lots.values();
    rowCount_ = lotIds_.size();
    endResetModel();
    if (rowCount_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount_ - 1);
}

void TagLifeGroupMappingModel::loadTagLifeDatasets()
{
    const QMap<int, QString> datasets = TagLifeDatasetsController().names();
    beginResetModel();
    tagLifeDatasetIds_ = datasets.keys().toVector();
    // The extra first label shifts the grid: column c stands for tagLifeDatasetIds_[c - 1].
    columnLabels_ = QStringList{QStringLiteral("Lot")} + datasets.values();
    columnCount_ = columnLabels_.size();
    endResetModel();
    emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

void TagLifeGroupMappingModel::setDatasetId(int datasetId)
{
    datasetId_ = datasetId;
    // Both axes must be loaded before the pairs are marked, since marking looks up each id's
    // position in them.
    loadLots();
    loadTagLifeDatasets();
    setSelectedPairs(LotsController().lotTagLifePairs(datasetId));
    save();
}

void TagLifeGroupMappingModel::setSelectedPairs(const QVector<LotTagLife>& pairs)
{
    checkMap_.clear();
    for (const LotTagLife& pair : pairs) {
        const int row = lotIds_.indexOf(pair.first);
        // indexOf() gives -1 for an unknown id, which the + 1 turns into column 0. With ids 4, 7,
        // 9, a pair with 7 marks column 2 and a pair with 5 marks column 0.
        if (row >= 0)
            setChecked(row, tagLifeDatasetIds_.indexOf(pair.second) + 1, true);
    }
    // Without rows there is no bottom-right cell to name in the signal.
    if (rowCount_ > 0)
        emit dataChanged(index(0, 0), index(rowCount_ - 1, columnCount_ - 1));
}

QVector<TagLifeGroupMappingModel::LotTagLife> TagLifeGroupMappingModel::selectedPairs() const
{
    QVector<LotTagLife> pairs;
    // Starts at column 1, so a mark in column 0 yields no pair and column - 1 stays a valid index.
    for (int row = 0; row < rowCount_; ++row)
        for (int column = 1; column < columnCount_; ++column)
            if (isChecked(row, column))
                pairs.append({lotIds_[row], tagLifeDatasetIds_[column - 1]});
    return pairs;
}

QVariant TagLifeGroupMappingModel::data(const QModelIndex& index, int role) const
{
    if (!isValid(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(rowLabels_.value(index.row())) : QVariant();
    default:
        return checkCellData(index.row(), index.column(), role);
    }
}

QVariant TagLifeGroupMappingModel::headerData(int section, Qt::Orientation orientation,
                                              int role) const
{
    return labelHeaderData(section, orientation, role, false);
}

bool TagLifeGroupMappingModel::setData(const QModelIndex& index, const QVariant&, int)
{
    const int row = index.row();
    const int clicked = index.column();
    // Clicking the marked cell changes nothing, so a click cannot leave a marked row without a
    // mark.
    if (isChecked(row, clicked))
        return true;
    setChecked(row, clicked, true);
    for (int column = 0; column < columnCount_; ++column)
        if (column != clicked && isChecked(row, column))
            setChecked(row, column, false);
    return true;
}
