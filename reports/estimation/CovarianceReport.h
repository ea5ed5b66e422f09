#pragma once

#include "reports/estimation/EstimationReport.h"

namespace sorel {

// The survival covariance matrix of a single-release estimate set, parameters release-major
// ("R1 S1", "R1 S2", ...), with a key naming each parameter's release and reach.
class CovarianceReport : public EstimationReport {
    Q_OBJECT
public:
    CovarianceReport(int kind, zor::ThreadRunner* runner);

    // "R" + (release + 1) + " S" + reach.
    static QString covarianceLabel(int release, int reach);

    // The matrix, or a state text; returns whether the key follows.
    bool writeCovariance(QTextCursor& cursor);
    void writeKey(QTextCursor& cursor);
};

// CjsCovarReportKind: the CJS estimates.
class CjsCovarianceReport : public CovarianceReport {
    Q_OBJECT
public:
    explicit CjsCovarianceReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

// ModeledCovarReportKind: the modeled estimates; every variance printed is the model's own.
class ModeledCovarianceReport : public CovarianceReport {
    Q_OBJECT
public:
    explicit ModeledCovarianceReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

} // namespace sorel
