/*
 * Holds the marks of a check grid and moves them between memory, the settings store and the views.
 * A mark is an entry under its (row, column) pair; changes go through the virtual setChecked, so
 * subclasses can keep data of their own in step. save writes the map out under text keys, and
 * revert reads it back through setCheckMap. Subclasses set the counts and labels themselves, and
 * those counts bound the loops and decide which cells are announced.
 */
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

// Marks already present on cells that are not editable stay; uncheckNonEditable is the step that
// clears them.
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
    // An unmarked cell has no entry instead of a false one, because differsFrom compares whole
    // maps and a false entry would not equal a missing one.
    if (marked)
        checkMap_.insert(qMakePair(row, column), true);
    else
        checkMap_.remove(qMakePair(row, column));
    const QModelIndex cell = index(row, column);
    if (cell.isValid()) // entries outside the grid have no cell to announce
        emit dataChanged(cell, cell);
}

bool SorelTableModel::isChecked(int row, int column) const
{
    return checkMap_.value(qMakePair(row, column), false);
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
    QVariantMap map;
    // Cell (2, 10) becomes the key "2:10".
    for (auto it = checkMap.cbegin(); it != checkMap.cend(); ++it)
        map.insert(QString::number(it.key().first) + QLatin1Char(':') +
                       QString::number(it.key().second),
                   QVariant(it.value()));
    return map;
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
    // Converted back to number pairs before the replay, since as text "10:0" sorts ahead of "2:0"
    // and rows would come out of order.
    const CheckMap cells = checkMapFromVariantMap(map);
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        setChecked(it.key().first, it.key().second, it.value());
    // The cells emptied above were not announced: views redraw the whole grid.
    if (rowCount_ > 0 && columnCount_ > 0)
        emit dataChanged(index(0, 0), index(rowCount_ - 1, columnCount_ - 1));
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
    // For an unregistered key the stored map reads as empty, so reverting without this test would
    // wipe the marks.
    if (SorelSettings::instance()->hasKey(settingsKey_))
        revert();
}

bool SorelTableModel::isValid(const QModelIndex& index) const
{
    // The model comparison turns away indexes of another model, such as a proxy, whose row numbers
    // may mean something else here.
    return index.isValid() && index.row() >= 0 && index.column() >= 0 && index.model() == this;
}

QVariant SorelTableModel::checkStateData(int row, int column) const
{
    // flags calls every cell checkable, so it is the invalid value here that keeps views from
    // showing a box in a cell that is not editable.
    if (!isEditable(row, column))
        return QVariant();
    return isChecked(row, column) ? Qt::Checked : Qt::Unchecked;
}

QVariant SorelTableModel::checkCellData(int row, int column, int role) const
{
    switch (role) {
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::CheckStateRole:
        return checkStateData(row, column);
    case Qt::TextAlignmentRole:
        // The combined flags are cast to a plain int so that they fit into a QVariant.
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        return QVariant();
    }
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
    // value returns an empty string for a section beyond the list, so labels may be fewer than the
    // rows or columns.
    if (orientation == Qt::Horizontal)
        return columnLabels_.value(section);
    return withRowLabels ? rowLabels_.value(section) : QString();
}
