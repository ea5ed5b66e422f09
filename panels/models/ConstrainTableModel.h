#pragma once

#include "estimation/estimates/EstimateText.h"
#include "panels/models/SorelTableModel.h"

#include <QString>
#include <QVector>

#include <map>
#include <utility>

namespace sorel {
class Estimates;
}

// Base of the survival and capture constraint grids: each cell shows a closed-form estimate
// with its standard error, and only a cell with a text can be marked. The marks are stored
// under constrain_survival_params or constrain_capture_params, read by grid row and column by
// the modeled estimation.
class ConstrainTableModel : public SorelTableModel {
    Q_OBJECT

public:
    // Rebuilds labels and counts; the marks are not touched.
    virtual void setDatasetId(int datasetId) = 0;
    // Computes the cell texts from the estimates (not owned). Null estimates clear the texts,
    // so every cell shows "NA" again.
    virtual void setEstimates(const sorel::Estimates* estimates) = 0;

    const sorel::Estimates* estimates() const { return estimates_; }
    // Empty for a cell without estimate.
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);

    // A cell is editable when it has a text.
    bool isEditable(int row, int column) const override;

    // The value with precision_est decimals, then " (na)" when the estimates have no
    // variances, else its standard error in brackets with precision_err decimals.
    QString estimateText(double value, double variance) const;
    // How the grids write an estimate and its standard error: precision_est and precision_err
    // decimals, read at every call; "NA" for a variance that is not available (-1), which has
    // no root. withoutVariances stands in for the standard error when there are no variances.
    static sorel::EstimateTextRule estimateTextRule(const QString& withoutVariances);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Toggles the cell for the check-state role; false (nothing changes) for any other role.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

protected:
    ConstrainTableModel(int datasetId, int settingsKey);

    // Stores the estimates and empties the texts before they are recomputed.
    void takeEstimates(const sorel::Estimates* estimates);
    // Replaces labels and counts with a model reset.
    void setLabels(const QStringList& rowLabels, const QStringList& columnLabels);
    // Tells views the texts (and so the check boxes) changed.
    void announceTexts();

    const sorel::Estimates* estimates_ = nullptr;
    QVector<int> siteIds_;
    QVector<int> releaseIds_;
    std::map<std::pair<int, int>, QString> cellTexts_;
};
