/*
 * Presents the dataset's sites as one column of marks and keeps an active flag per row beside
 * them. A flag is true when the row is marked or lies within the required leading rows, so flags
 * and marks can differ there. Loading, clicking and reverting all reach setChecked, which keeps
 * the flag in step with the mark. The required count follows the virtual release setting and is
 * looked up at each use.
 */
#include "panels/models/SiteSelectionTableModel.h"

#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"

#include <QColor>
#include <QFont>

SiteSelectionTableModel::SiteSelectionTableModel(int datasetId)
    : SorelTableModel(datasetId, sorel::SelectedSitesKey)
{
    columnCount_ = 1;
    columnLabels_ = QStringList{QStringLiteral("Status")};
    setDatasetId(datasetId);
}

bool SiteSelectionTableModel::usingVirtualRelease()
{
    return SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool();
}

int SiteSelectionTableModel::requiredCount()
{
    return minimumSiteCount(usingVirtualRelease());
}

void SiteSelectionTableModel::setDatasetId(int datasetId)
{
    const int required = requiredCount();
    SitesController sites;
    beginResetModel();
    siteIds_ = sites.siteIds(datasetId);
    rowCount_ = siteIds_.size();
    // Sized before any marking, because setChecked ignores rows beyond the end of activeFlags_.
    activeFlags_.resize(rowCount_);
    const QMap<int, QString> names = sites.siteNameMap(datasetId);
    rowLabels_.clear();
    for (int id : siteIds_)
        rowLabels_.append(names.value(id));
    endResetModel();
    const QVector<int> active = sites.activeSiteIds(datasetId);
    for (int j = 0; j < rowCount_; ++j) {
        const bool isActive = active.contains(siteIds_[j]);
        setChecked(j, 0, isActive);
        // A required row counts as active even if the database does not list it: its flag is true
        // while its mark stays off.
        activeFlags_[j] = isActive || j < required;
    }
    // Makes the loaded marks the stored ones when the key is registered, so that isModified
    // reports only later edits.
    save();
}

void SiteSelectionTableModel::setChecked(int row, int column, bool marked)
{
    SorelTableModel::setChecked(row, column, marked);
    if (row >= 0 && row < activeFlags_.size())
        activeFlags_[row] = row < requiredCount() || marked;
}

void SiteSelectionTableModel::revert()
{
    SorelTableModel::revert();
    const int required = requiredCount();
    // The base clears the check map without calling setChecked and replays only stored entries. A
    // row that was marked but has no stored entry would keep its true flag without this pass.
    for (int row = 0; row < activeFlags_.size(); ++row)
        activeFlags_[row] = row < required || isChecked(row, 0);
}

bool SiteSelectionTableModel::isEditable(int row, int) const
{
    return row >= requiredCount();
}

QVariant SiteSelectionTableModel::data(const QModelIndex& index, int role) const
{
    if (!isValid(index))
        return QVariant();
    const int row = index.row();
    const bool virtualRelease = usingVirtualRelease();
    const int required = requiredCount();
    switch (role) {
    case Qt::DisplayRole:
        if (virtualRelease && row == 0)
            return QStringLiteral("Virtual");
        return row < required ? QVariant(QStringLiteral("Required")) : QVariant();
    case Qt::FontRole:
        // Italic is for the required rows after the virtual one: with four required sites, rows 1
        // to 3.
        if (virtualRelease && row > 0 && row < required) {
            QFont font;
            font.setItalic(true);
            return font;
        }
        return QVariant();
    case Qt::ForegroundRole:
        return virtualRelease && row == 0 ? QVariant(QColor(Qt::red)) : QVariant();
    default:
        return checkCellData(row, 0, role);
    }
}

QVariant SiteSelectionTableModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const
{
    return labelHeaderData(section, orientation, role, true);
}

bool SiteSelectionTableModel::setData(const QModelIndex& index, const QVariant&, int)
{
    const int row = index.row();
    // With rows 0 to 3 marked, a click on row 2 leaves rows 0 and 1, while a click on row 5 marks
    // rows 0 to 5. The signal follows the loop, so listeners read finished flags.
    if (isChecked(row, 0)) {
        for (int r = row; r < rowCount_; ++r)
            setChecked(r, 0, false);
    } else {
        for (int r = 0; r <= row; ++r)
            setChecked(r, 0, true);
    }
    emit activeSitesChanged();
    return true;
}
