/*
 * Keeps the grid of equated parameters in step with the active sites, the study design and the
 * stored marks. Sites are loaded first, because the row count decides which cells are editable;
 * then the stored marks are taken over, stripped of cells the design rules out, and written back.
 * Editability is worked out from the settings at every call, so a changed design or virtual
 * release takes effect without a reload, but marks already set are cleaned only by
 * initializeFromSettings.
 */
#include "panels/models/CommonParamTableModel.h"

#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace {

enum Column { SurvivalColumn = 0, CaptureColumn = 1, FinalProductColumn = 2 };

} // namespace

// The order matters: the column count and the sites must be in place before the marks are read,
// since the last row is found from rowCount_.
CommonParamTableModel::CommonParamTableModel(int datasetId)
    : SorelTableModel(datasetId, sorel::CommonParamsKey)
{
    columnCount_ = 3;
    columnLabels_ = QStringList{QStringLiteral("Survival"), QStringLiteral("Capture"),
                                QStringLiteral("Final Product")};
    setDatasetId(datasetId);
    initializeFromSettings();
}

void CommonParamTableModel::setDatasetId(int datasetId)
{
    SitesController sites;
    beginResetModel();
    siteIds_ = sites.activeSiteIds(datasetId);
    const QMap<int, QString> names = sites.siteNameMap(datasetId);
    rowLabels_.clear();
    for (int id : siteIds_)
        rowLabels_.append(names.value(id));
    rowCount_ = siteIds_.size();
    endResetModel();
}

void CommonParamTableModel::initializeFromSettings()
{
    SorelSettings* settings = SorelSettings::instance();
    const QVariant stored = settings->value(sorel::CommonParamsKey);
    const QVariantMap storedMap = stored.toMap();
    // A map covering every cell is treated like no stored choice: its marks are not taken over,
    // and only the single-release design then marks cells by itself.
    if (!stored.isValid() || coversAllCells(storedMap)) {
        if (settings->value(sorel::StudyTypeKey).toInt() == sorel::SingleReleaseStudy)
            checkAll();
    } else {
        setCheckMap(storedMap);
    }
    // Runs after either branch and before the write, so that the settings receive the cleaned
    // marks.
    uncheckNonEditable();
    settings->setValue(sorel::CommonParamsKey, QVariant(checkMapAsVariantMap()));
}

bool CommonParamTableModel::isEditable(int row, int column) const
{
    // The last row belongs to Final Product alone and the rows above it to the other two columns;
    // the design rules below can only narrow this further.
    const bool lastRow = row == rowCount_ - 1;
    if (column == FinalProductColumn && !lastRow)
        return false;
    if (column != FinalProductColumn && lastRow)
        return false;
    SorelSettings* settings = SorelSettings::instance();
    switch (settings->value(sorel::StudyTypeKey).toInt()) {
    case sorel::SingleReleaseStudy:
        return !settings->value(sorel::UsingVirtualReleaseKey).toBool() || row != 0;
    case sorel::PairedReleaseStudy:
        return column != SurvivalColumn || row != 0;
    case sorel::TripleReleaseStudy:
        // The first editable row falls by one per column: 3 for Survival, 2 for Capture, 1 for
        // Final Product. Together with the last-row rule, five sites leave Survival row 3, Capture
        // rows 2 and 3, and Final Product row 4.
        return row >= 3 - column;
    default:
        return true;
    }
}

QVariantMap CommonParamTableModel::shownCheckMap() const
{
    CheckMap shown;
    for (auto it = checkMap_.cbegin(); it != checkMap_.cend(); ++it) {
        const auto cell = it.key();
        const bool inGrid = cell.first >= 0 && cell.first < rowCount_ && cell.second >= 0 &&
                            cell.second < columnCount_;
        if (!inGrid || isEditable(cell.first, cell.second))
            shown.insert(cell, it.value());
    }
    return checkMapToVariantMap(shown);
}

QVariant CommonParamTableModel::data(const QModelIndex& index, int role) const
{
    if (!isValid(index))
        return QVariant();
    switch (role) {
    case Qt::BackgroundRole:
        return shadedBackground(index.row(), index.column());
    case Qt::CheckStateRole:
        return checkStateData(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant CommonParamTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return labelHeaderData(section, orientation, role, true);
}

bool CommonParamTableModel::setData(const QModelIndex& index, const QVariant&, int)
{
    const int row = index.row();
    const int column = index.column();
    // The clicked cell's state before the click picks the direction. In a grid of five rows, a
    // click on row 2 walks rows 2 to 4 when it was unmarked, and rows 0 to 2 when it was marked.
    // Cells already in the wanted state are skipped, because toggling would reverse them.
    if (isChecked(row, column)) {
        for (int r = 0; r <= row; ++r)
            if (isChecked(r, column))
                toggle(r, column);
    } else {
        for (int r = row; r < rowCount_; ++r)
            if (!isChecked(r, column))
                toggle(r, column);
    }
    return true;
}
