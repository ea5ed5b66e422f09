#include "panels/models/SorelTableModel.h"

#include "studydb/settings/SorelSettings.h"

#include <QColor>
#include <QFont>

SorelTableModel::SorelTableModel(int datasetId, int settingsKey)
    : datasetId_(datasetId), settingsKey_(settingsKey)
{
}

int SorelTableModel::rowCount(const QModelIndex&) const
{
    return rowCount_;
}

int SorelTableModel::columnCount(const QModelIndex&) const
{
    return columnCount_;
}

Qt::ItemFlags SorelTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsUserCheckable;
}

void SorelTableModel::checkAll()
{
    for (int row = 0; row < rowCount_; ++row)
        for (int column = 0; column < columnCount_; ++column)
            if (isEditable(row, column))
                setChecked(row, column, true);
}

void SorelTableModel::uncheckNonEditable()
{
    for (int row = 0; row < rowCount_; ++row)
        for (int column = 0; column < columnCount_; ++column)
            if (!isEditable(row, column))
                setChecked(row, column, false);
}

void SorelTableModel::setChecked(int row, int column, bool marked)
{
    if (marked)
        checkMap_[{row, column}] = true;
    else
        checkMap_.erase({row, column});
    const QModelIndex cell = index(row, column);
    if (cell.isValid()) // entries outside the grid have no cell to announce
        emit dataChanged(cell, cell);
}

bool SorelTableModel::isChecked(int row, int column) const
{
    const auto it = checkMap_.find({row, column});
    return it != checkMap_.end() && it->second;
}

bool SorelTableModel::toggle(int row, int column)
{
    const bool marked = !isChecked(row, column);
    setChecked(row, column, marked);
    return marked;
}

bool SorelTableModel::coversAllCells(const QVariantMap& map) const
{
    return map.size() == rowCount_ * columnCount_;
}

QVariantMap SorelTableModel::storedCheckMap() const
{
    return SorelSettings::instance()->value(settingsKey_).toMap();
}

QVariantMap SorelTableModel::checkMapToVariantMap(const CheckMap& checkMap)
{
    return sorel::checkMapToVariantMap(checkMap);
}

SorelTableModel::CheckMap SorelTableModel::checkMapFromVariantMap(const QVariantMap& map)
{
    return sorel::checkMapFromVariantMap(map);
}

QVariantMap SorelTableModel::checkMapAsVariantMap() const
{
    return checkMapToVariantMap(checkMap_);
}

bool SorelTableModel::differsFrom(const QVariantMap& map) const
{
    return checkMap_ != checkMapFromVariantMap(map);
}

bool SorelTableModel::isModified() const
{
    return differsFrom(storedCheckMap());
}

void SorelTableModel::setCheckMap(const QVariantMap& map)
{
    checkMap_.clear();
    for (const auto& [cell, marked] : checkMapFromVariantMap(map))
        setChecked(cell.first, cell.second, marked);
}

void SorelTableModel::revert()
{
    setCheckMap(storedCheckMap());
}

void SorelTableModel::save()
{
    SorelSettings* settings = SorelSettings::instance();
    if (settings->hasKey(settingsKey_))
        settings->setValue(settingsKey_, QVariant(checkMapAsVariantMap()));
}

void SorelTableModel::syncWithSettings()
{
    if (SorelSettings::instance()->hasKey(settingsKey_))
        revert();
}

bool SorelTableModel::isValid(const QModelIndex& index) const
{
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model() == this;
}

QVariant SorelTableModel::checkStateData(int row, int column) const
{
    if (!isEditable(row, column))
        return QVariant();
    return isChecked(row, column) ? Qt::Checked : Qt::Unchecked;
}

QVariant SorelTableModel::shadedBackground(int row, int column) const
{
    return isEditable(row, column) ? QColor(Qt::white) : QColor(QStringLiteral("#EFEFEF"));
}

QVariant SorelTableModel::labelHeaderData(int section, Qt::Orientation orientation, int role,
                                          bool withRowLabels) const
{
    if (role == Qt::FontRole) {
        QFont font;
        font.setWeight(QFont::Bold);
        return font;
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return columnLabels_.value(section);
    return withRowLabels ? rowLabels_.value(section) : QString();
}
