/*
 * Lists the groups of one attribute with their tag counts and a check box each, plus a Pool All
 * row on request. The checks of all attributes share one numbering of global rows: first the
 * groups, attribute after attribute in the order of groupCounts_, then one Pool All row per
 * attribute. globalRow translates a view row into it, and code that reads or sets a check must go
 * through that translation. Construction loads the rows first and then restores or creates the
 * checks, since checking everything needs the totals.
 */
#include "panels/models/AttributeGroupSelectionTableModel.h"

#include "panels/models/AttributesController.h"
#include "studydb/queries/AttributeGroupsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QFont>

namespace sorel {

AttributeGroupSelectionTableModel::AttributeGroupSelectionTableModel(int datasetId, bool poolAll,
                                                                     int settingsKey)
    : SorelTableModel(datasetId, settingsKey), poolAll_(poolAll)
{
    // initialize returns before loading columns when there is no attribute to show; the headings
    // then come from here.
    loadColumns();
    initialize();
}

// Here -1 means that no attribute is chosen, which selects the one with the smallest id. The
// result is -1 only if there is none.
int AttributeGroupSelectionTableModel::shownAttribute(int attributeId) const
{
    if (attributeId != -1)
        return attributeId;
    const QMap<int, QString> attributes = AttributesController(datasetId_).attributes(-1);
    return attributes.isEmpty() ? -1 : attributes.firstKey();
}

void AttributeGroupSelectionTableModel::initialize()
{
    const int attribute =
        shownAttribute(SorelSettings::instance()->value(SelectedAttributeKey).toInt());
    if (attribute == -1)
        return;
    attributeId_ = attribute;
    loadColumns();
    loadRows();
    // A stored value that is valid but empty is a choice of no groups and is restored as such;
    // only an invalid one leads to checking everything.
    if (SorelSettings::instance()->value(settingsKey_).isValid()) {
        revert();
    } else {
        checkAll();
        save();
    }
}

void AttributeGroupSelectionTableModel::loadColumns()
{
    const QMap<int, QString> attributes = AttributesController(datasetId_).attributes(-1);
    columnLabels_ = QStringList{attributes.value(attributeId_, QStringLiteral("Group")),
                                QStringLiteral("Count"), QStringLiteral("Select")};
    columnCount_ = 3;
    emit headerDataChanged(Qt::Horizontal, 0, 2);
}

void AttributeGroupSelectionTableModel::loadRows()
{
    beginResetModel();
    AttributeGroupsController groups;
    groupNames_ = groups.groupNames(-1);
    groupIds_ = groups.groupIds(attributeId_);
    groupCounts_ = groups.groupCounts();
    // totalGroups_ spans all attributes and marks where the Pool All rows begin, while
    // poolAllCount_ below sums the tags of the shown attribute alone.
    totalGroups_ = 0;
    for (int count : groupCounts_)
        totalGroups_ += count;
    groupTagCounts_ = groups.groupTagCounts(attributeId_);
    poolAllCount_ = 0;
    for (int count : groupTagCounts_)
        poolAllCount_ += count;
    rowCount_ = groupIds_.size() + (poolAll_ ? 1 : 0);
    endResetModel();
    if (rowCount_ > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount_ - 1);
}

// The checks need no reload, because global rows do not depend on which attribute is shown.
void AttributeGroupSelectionTableModel::setAttributeId(int attributeId)
{
    attributeId_ = shownAttribute(attributeId);
    loadColumns();
    loadRows();
}

bool AttributeGroupSelectionTableModel::isPoolAllRow(int viewRow) const
{
    return poolAll_ && viewRow == rowCount_ - 1;
}

// With groupCounts_ {1: 3, 2: 2} and attribute 2 shown, view row 1 is global row 3 + 1 = 4, and
// its Pool All row is 5 + 1 = 6. The Pool All row of an attribute that groupCounts_ lacks gives
// -1.
int AttributeGroupSelectionTableModel::globalRow(int viewRow) const
{
    if (isPoolAllRow(viewRow)) {
        const int position = groupCounts_.keys().indexOf(attributeId_);
        return position < 0 ? -1 : totalGroups_ + position;
    }
    return gridRow(attributeId_, viewRow);
}

// Adds up the groups of the attributes that come earlier. The attribute is a parameter so that
// choosing can address one that is not shown.
int AttributeGroupSelectionTableModel::gridRow(int attributeId, int viewRow) const
{
    int row = viewRow;
    for (auto it = groupCounts_.cbegin(); it != groupCounts_.cend() && it.key() != attributeId;
         ++it)
        row += it.value();
    return row;
}

bool AttributeGroupSelectionTableModel::isEditable(int row, int column) const
{
    // row is a global row, so the -1 of globalRow is refused here; the name and count columns are
    // read-only.
    return row >= 0 && column > 1;
}

void AttributeGroupSelectionTableModel::checkAll()
{
    // Covers the attributes that are not shown as well: {1: 3, 2: 2} gives 5 rows, or 5 + 2 = 7
    // with the Pool All rows.
    const int rows = totalGroups_ + (poolAll_ ? groupCounts_.size() : 0);
    for (int row = 0; row < rows; ++row)
        setChecked(row, SelectColumn, true);
}

QList<int> AttributeGroupSelectionTableModel::selectedGroups() const
{
    QList<int> selected;
    for (int v = 0; v < groupIds_.size(); ++v)
        if (isChecked(globalRow(v), SelectColumn))
            selected.append(groupIds_[v]);
    return selected;
}

void AttributeGroupSelectionTableModel::setAllSelected(bool selected)
{
    // Unlike checkAll, this changes the shown attribute's rows only, its Pool All row included.
    for (int v = 0; v < rowCount_; ++v)
        if (globalRow(v) >= 0)
            setChecked(globalRow(v), SelectColumn, selected);
    selectColumnChanged();
}

void AttributeGroupSelectionTableModel::selectColumnChanged()
{
    if (rowCount_ > 0)
        emit dataChanged(index(0, SelectColumn), index(rowCount_ - 1, SelectColumn));
}

bool AttributeGroupSelectionTableModel::isPoolAllSelected() const
{
    return isChecked(globalRow(rowCount_ - 1), SelectColumn);
}

// A table without rows counts as all selected, and rows without a global row are passed over.
bool AttributeGroupSelectionTableModel::allSelected() const
{
    for (int v = 0; v < rowCount_; ++v)
        if (globalRow(v) >= 0 && !isChecked(globalRow(v), SelectColumn))
            return false;
    return true;
}

// Works on a copy of base and leaves the model's own checks alone. Each group of attributeId ends
// up checked exactly if groupIds names it; cells of other attributes and Pool All rows stay as
// they were. An unchecked cell is removed from the map, not stored as false.
QVariantMap AttributeGroupSelectionTableModel::choosing(const QVariantMap& base, int attributeId,
                                                        const QList<int>& groupIds) const
{
    CheckMap map = checkMapFromVariantMap(base);
    const QList<int> groups = AttributeGroupsController().groupIds(attributeId);
    for (int v = 0; v < groups.size(); ++v) {
        const QPair<int, int> cell(gridRow(attributeId, v), SelectColumn);
        if (groupIds.contains(groups[v]))
            map.insert(cell, true);
        else
            map.remove(cell);
    }
    return checkMapToVariantMap(map);
}

QVariant AttributeGroupSelectionTableModel::data(const QModelIndex& index, int role) const
{
    if (!isValid(index))
        return QVariant();
    const int v = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0) {
            if (isPoolAllRow(v))
                return QStringLiteral("Pool All");
            return v < groupIds_.size() ? QVariant(groupNames_.value(groupIds_[v])) : QVariant();
        }
        if (column == 1) {
            if (isPoolAllRow(v))
                return poolAllCount_;
            return v < groupIds_.size() ? groupTagCounts_.value(groupIds_[v], 0) : 0;
        }
        return QVariant();
    case Qt::FontRole:
        if (column == 0) {
            QFont font;
            font.setWeight(QFont::Bold);
            return font;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter)
                           : int(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        // Checks are looked up by global row; the view row would show those of whichever attribute
        // comes first.
        return checkCellData(globalRow(v), column, role);
    }
}

QVariant AttributeGroupSelectionTableModel::headerData(int section, Qt::Orientation orientation,
                                                       int role) const
{
    return labelHeaderData(section, orientation, role, false);
}

// The value passed in is ignored: a call on an editable cell toggles its check, so setting the
// same value twice does not leave it at that value. The result is true even when the cell is not
// editable.
bool AttributeGroupSelectionTableModel::setData(const QModelIndex& index, const QVariant&, int)
{
    const int g = globalRow(index.row());
    if (isEditable(g, index.column())) {
        toggle(g, index.column());
        selectColumnChanged();
        emit selectionChanged();
    }
    return true;
}

} // namespace sorel
