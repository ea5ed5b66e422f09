/*
 * Keeps a grid of check marks that gives releases their roles, and turns each click into the set
 * of changes the study type calls for. Columns come from the study type, rows from the dataset,
 * and roleGroupIds_ and releaseIds_ translate a cell into a (group, release) pair and back.
 * setData picks the click rule, and the rules change marks through setChecked, which announces
 * each cell. The study type is read afresh on each click, while the columns change only in
 * loadRoleColumns, so that must run after the setting changes.
 */
#include "panels/models/ReleaseSiteMappingModel.h"

#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"


namespace {

int studyType()
{
    return SorelSettings::instance()->value(sorel::StudyTypeKey).toInt();
}

} // namespace

ReleaseSiteMappingModel::ReleaseSiteMappingModel(int datasetId, bool isVirtualRelease)
    : SorelTableModel(datasetId, sorel::ReleaseSiteMappingKey), isVirtualRelease_(isVirtualRelease)
{
    // The columns must exist before setDatasetId, whose last step looks up the stored pairs in
    // roleGroupIds_; with that list empty every pair would be dropped.
    loadRoleColumns();
    setDatasetId(datasetId);
}

void ReleaseSiteMappingModel::loadRoleColumns()
{
    beginResetModel();
    columnLabels_.clear();
    roleGroupIds_.clear();
    // columnLabels_ and roleGroupIds_ must stay parallel, since selectedPairs indexes the second
    // with column numbers counted from the first. An unknown study type leaves both empty and the
    // grid without columns.
    switch (studyType()) {
    case sorel::SingleReleaseStudy:
        columnLabels_ =
            QStringList{isVirtualRelease_ ? QStringLiteral("V1") : QStringLiteral("R1")};
        roleGroupIds_ = {isVirtualRelease_ ? sorel::V1Group : sorel::R1Group};
        break;
    case sorel::PairedReleaseStudy:
        columnLabels_ = QStringList{QStringLiteral("R1"), QStringLiteral("R2")};
        roleGroupIds_ = {sorel::R1Group, sorel::R2Group};
        break;
    case sorel::TripleReleaseStudy:
        columnLabels_ =
            QStringList{QStringLiteral("V1"), QStringLiteral("R2"), QStringLiteral("R3")};
        roleGroupIds_ = {sorel::V1Group, sorel::R2Group, sorel::R3Group};
        break;
    default:
        break;
    }
    columnCount_ = columnLabels_.size();
    endResetModel();
    if (columnCount_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount_ - 1);
}

void ReleaseSiteMappingModel::setDatasetId(int datasetId)
{
    ReleasesController releases;
    beginResetModel();
    releaseIds_ = releases.releaseIds(datasetId);
    const QMap<int, QString> names = releases.releaseNameMap(datasetId);
    rowLabels_.clear();
    for (int id : releaseIds_)
        rowLabels_.append(names.value(id));
    rowCount_ = releaseIds_.size();
    endResetModel();
    // Runs after the rows are rebuilt, because marks are kept by row number and have to be placed
    // anew for the new release order.
    setSelectedPairs(GroupsReleasesController().groupReleasePairs());
}

void ReleaseSiteMappingModel::setSelectedPairs(const QVector<RoleRelease>& pairs)
{
    checkMap_.clear();
    for (const RoleRelease& pair : pairs) {
        const int column = roleGroupIds_.indexOf(pair.first);
        const int row = releaseIds_.indexOf(pair.second);
        // indexOf gives -1 for a role or release the grid lacks, and such a pair is skipped. A
        // repeated pair just sets the same mark again.
        if (row >= 0 && column >= 0)
            setChecked(row, column, true);
    }
    if (rowCount_ > 0 && columnCount_ > 0)
        emit dataChanged(index(0, 0), index(rowCount_ - 1, columnCount_ - 1));
}

QVector<ReleaseSiteMappingModel::RoleRelease> ReleaseSiteMappingModel::selectedPairs() const
{
    QVector<RoleRelease> pairs;
    for (int row = 0; row < rowCount_; ++row)
        for (int column = 0; column < columnCount_; ++column)
            if (isChecked(row, column))
                pairs.append({roleGroupIds_[column], releaseIds_[row]});
    return pairs;
}

void ReleaseSiteMappingModel::setVirtualRelease(bool isVirtualRelease)
{
    isVirtualRelease_ = isVirtualRelease;
    // Reloading the columns leaves the check map alone, so marks in column 0 pass from V1 to R1 or
    // back. Several V1 marks may then sit under R1, which the next call cuts down to one.
    loadRoleColumns();
    keepFirstCheckedRelease();
}

void ReleaseSiteMappingModel::keepFirstCheckedRelease()
{
    if (studyType() != sorel::SingleReleaseStudy || isVirtualRelease_)
        return;
    bool found = false;
    for (int row = 0; row < rowCount_; ++row) {
        if (!isChecked(row, 0))
            continue;
        // With rows 1, 3 and 4 marked, row 1 stays and the other two are cleared. If no row is
        // marked, none is added.
        if (found)
            setChecked(row, 0, false);
        found = true;
    }
}

QVariant ReleaseSiteMappingModel::data(const QModelIndex& index, int role) const
{
    if (!isValid(index))
        return QVariant();
    return checkCellData(index.row(), index.column(), role);
}

QVariant ReleaseSiteMappingModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const
{
    return labelHeaderData(section, orientation, role, true);
}

bool ReleaseSiteMappingModel::setData(const QModelIndex& index, const QVariant&, int)
{
    const int row = index.row();
    const int column = index.column();
    switch (studyType()) {
    case sorel::SingleReleaseStudy:
        clickSingle(row);
        break;
    case sorel::PairedReleaseStudy:
        clickPaired(row, column);
        break;
    case sorel::TripleReleaseStudy:
        clickTriple(row, column);
        break;
    default:
        toggle(row, column);
        break;
    }
    return true;
}

bool ReleaseSiteMappingModel::anyMarkedIn(int column) const
{
    for (int row = 0; row < rowCount_; ++row)
        if (isChecked(row, column))
            return true;
    return false;
}

// One column. Without the virtual release one release plays R1; any number may form V1. At
// least one release always holds the role, the first one by default.
void ReleaseSiteMappingModel::clickSingle(int row)
{
    if (toggle(row, 0)) {
        if (!isVirtualRelease_)
            for (int r = 0; r < rowCount_; ++r)
                if (r != row && isChecked(r, 0))
                    setChecked(r, 0, false);
    } else if (!anyMarkedIn(0)) {
        // Unmarking row 3 as the last marked row moves the role to row 0. Unmarking row 0 as the
        // last one puts its mark straight back.
        setChecked(0, 0, true);
    }
}

// R1 and R2 each hold one release; clicking a release into the role the other one holds swaps
// the two roles.
void ReleaseSiteMappingModel::clickPaired(int row, int column)
{
    if (isChecked(row, column))
        return;
    const int other = 1 - column;
    int previous = -1;
    for (int r = 0; r < rowCount_; ++r) {
        // The old holder has to be noted before the next statement clears its mark, since it may
        // inherit the other role below.
        if (isChecked(r, column))
            previous = r;
        if (isChecked(r, column) != (r == row))
            setChecked(r, column, r == row);
    }
    if (other < 0 || other >= columnCount_ || !isChecked(row, other))
        return;
    // With R1 on row 0 and R2 on row 1, a click on R2 in row 0 finds previous = 1, so row 1
    // receives R1. If the clicked role had no holder, the heir is row 0, or row 1 when row 0 was
    // clicked.
    setChecked(row, other, false);
    const int heir = previous >= 0 ? previous : (row == 0 ? 1 : 0);
    // A dataset of one release has no other row to take the role.
    if (heir < rowCount_)
        setChecked(heir, other, true);
}

// V1 takes any number of releases, R2 and R3 one each, and each release holds at most one
// role. A release moved into R2 or R3 hands its former role to the one it displaces.
void ReleaseSiteMappingModel::clickTriple(int row, int column)
{
    toggle(row, column);
    int freed = -1;
    for (int c = 0; c < columnCount_; ++c) {
        if (c != column && isChecked(row, c)) {
            setChecked(row, c, false);
            freed = c;
        }
    }
    // V1 displaces no one, so only R2 and R3 go on to clear other rows.
    if (column != 1 && column != 2)
        return;
    for (int r = 0; r < rowCount_; ++r) {
        if (r == row || !isChecked(r, column))
            continue;
        setChecked(r, column, false);
        // With V1 on row 0 and R2 on row 3, a click on R2 in row 0 frees column 0, and row 3
        // trades R2 for V1. If the clicked release had no role, freed is -1 and the displaced one
        // ends up without a role.
        if (freed >= 0)
            setChecked(r, freed, true);
    }
}
