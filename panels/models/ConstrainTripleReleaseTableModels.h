#pragma once

#include "panels/models/ConstrainTableModel.h"

#include <QMap>

// The constraint grids of the triple-release design, laid out from the study database: one
// column for the pooled V1 releases (their estimates joined by ", " in one cell), then one per
// release from R2 on. With c active sites there are c - 1 rows.
class ConstrainTripleReleaseTableModel : public ConstrainTableModel {
    Q_OBJECT

public:
    // Reloads the active sites and design releases; the column labels.
    void setDatasetId(int datasetId) override;

protected:
    ConstrainTripleReleaseTableModel(int datasetId, int settingsKey);

    // The row labels for the loaded sites.
    virtual QStringList rowLabels() const = 0;
    QString siteName(int position) const;
    // The estimate texts of releases from .. to - 1, joined by ", ".
    template <class Text> QString joined(int from, int to, Text text) const;

    int virtualReleaseCount_ = 0;
    QMap<int, QString> siteNames_;
};

// Rows: the reaches S0 to S1 and S1 to S2, the release row "Release to S2", then S2 to S3 and
// on. The V1 column fills every row but the release row; R2 and R3 fill rows 2 and on.
class ConstrainTripleReleaseSurvivalTableModel : public ConstrainTripleReleaseTableModel {
    Q_OBJECT

public:
    explicit ConstrainTripleReleaseSurvivalTableModel(int datasetId);

    void setEstimates(const sorel::Estimates* estimates) override;

protected:
    QStringList rowLabels() const override;
};

// Rows: the sites from S1 on, the last followed by " Survival*Capture" (lambda). The V1 column
// fills every row, the later releases every row but the first.
class ConstrainTripleReleaseCaptureTableModel : public ConstrainTripleReleaseTableModel {
    Q_OBJECT

public:
    explicit ConstrainTripleReleaseCaptureTableModel(int datasetId);

    void setEstimates(const sorel::Estimates* estimates) override;

protected:
    QStringList rowLabels() const override;
};
