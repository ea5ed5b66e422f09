#pragma once

#include "reports/estimation/EstimationReport.h"

// The closed-form parameter report (ClosedFormReportKind): corrected closed-form estimates of every
// design.
class CFParameterReport : public EstimationReport {
    Q_OBJECT
public:
    explicit CFParameterReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

// The Cormack-Jolly-Seber report (CjsReportKind).
class CjsReport : public EstimationReport {
    Q_OBJECT
public:
    explicit CjsReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

// The cumulative Cormack-Jolly-Seber report (CjsCumReportKind), for every design.
class CumulativeCjsReport : public EstimationReport {
    Q_OBJECT
public:
    explicit CumulativeCjsReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

// The modeled parameter report (ModeledReportKind), with full variances after a finished bootstrap.
class ParameterReport : public EstimationReport {
    Q_OBJECT
public:
    explicit ParameterReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

namespace sorel {

// The closed-form cumulative survival report (ClosedFormCumReportKind), single-release studies
// only.
class CFCumulativeSurvivalReport : public EstimationReport {
    Q_OBJECT
public:
    explicit CFCumulativeSurvivalReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

// The modeled cumulative survival report (ModeledCumReportKind), single-release studies only.
class ModeledCumulativeSurvivalReport : public EstimationReport {
    Q_OBJECT
public:
    explicit ModeledCumulativeSurvivalReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};

} // namespace sorel
