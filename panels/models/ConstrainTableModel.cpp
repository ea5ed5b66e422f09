/*
 * Holds what the constraint grids share: cell texts computed by the subclasses, the display of
 * those texts, and marks toggled by the user. A subclass sets its labels, then for new estimates
 * calls takeEstimates, setCellText for each cell and announceTexts at the end. The texts also
 * decide which cells can be marked, so clearing them changes editability as well as display.
 */
#include "panels/models/ConstrainTableModel.h"

#include "estimation/estimates/Estimates.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QColor>
#include <QFont>

ConstrainTableModel::ConstrainTableModel(int datasetId, int settingsKey)
    : SorelTableModel(datasetId, settingsKey)
{
}

QString ConstrainTableModel::cellText(int row, int column) const
{
    // Looking up with find keeps reads from adding empty entries to the map.
    const auto it = cellTexts_.find({row, column});
    return it == cellTexts_.end() ? QString() : it->second;
}

void ConstrainTableModel::setCellText(int row, int column, const QString& text)
{
    // Sends no signal; views learn of new texts through announceTexts after the whole grid is
    // filled.
    cellTexts_[{row, column}] = text;
}

bool ConstrainTableModel::isEditable(int row, int column) const
{
    // The "NA" shown without estimates comes from data() and is not a stored text, so such a cell
    // stays uneditable.
    return !cellText(row, column).isEmpty();
}

QString ConstrainTableModel::estimateText(double value, double variance) const
{
    // Without estimates the variances count as available; " (na)" is chosen only when estimates
    // are present and report none.
    return sorel::formatEstimateWithError(value, variance,
                                          estimateTextRule(QStringLiteral(" (na)")),
                                          !(estimates_ && estimates_->varianceUnavailable()));
}

sorel::EstimateTextRule ConstrainTableModel::estimateTextRule(const QString& withoutVariances)
{
    const SorelSettings* settings = SorelSettings::instance();
    return {'f', settings->value(sorel::PrecisionEstKey).toInt(),
            settings->value(sorel::PrecisionErrKey).toInt(), false, withoutVariances};
}

QVariant ConstrainTableModel::data(const QModelIndex& index, int role) const
{
    if (!isValid(index))
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::BackgroundRole:
        return shadedBackground(row, column);
    case Qt::CheckStateRole:
        return checkStateData(row, column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::DisplayRole:
        return estimates_ ? cellText(row, column) : QStringLiteral("NA");
    default:
        return QVariant();
    }
}

QVariant ConstrainTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // No brush: Qt 5 header views paint a given empty brush black, so none is given at all.
    if (role == Qt::BackgroundRole)
        return QVariant();
    return labelHeaderData(section, orientation, role, true);
}

bool ConstrainTableModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!isValid(index) || role != Qt::CheckStateRole)
        return false;
    toggle(index.row(), index.column());
    return true;
}

void ConstrainTableModel::takeEstimates(const sorel::Estimates* estimates)
{
    // The pointer is kept and read later by estimateText, so the estimates must outlive this model
    // or be replaced here first.
    estimates_ = estimates;
    cellTexts_.clear();
}

void ConstrainTableModel::setLabels(const QStringList& rowLabels, const QStringList& columnLabels)
{
    // Labels and counts change inside one reset, so a view never sees a row count that disagrees
    // with the labels.
    beginResetModel();
    rowLabels_ = rowLabels;
    columnLabels_ = columnLabels;
    rowCount_ = rowLabels.size();
    columnCount_ = columnLabels.size();
    endResetModel();
}

void ConstrainTableModel::announceTexts()
{
    // A layout change makes views read all cells again but, unlike a model reset, lets them keep
    // their selection and current cell.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}
