/*
 * Fills the report registry with one creator for each report kind. Nothing is built here; a
 * creator runs when its kind is first requested, and a repeated call just replaces the creators.
 */
#include "reports/registry/RegisterReports.h"

#include "reports/capthist/CaptHistReport.h"
#include "reports/capthist/CreateCaptHistReport.h"
#include "reports/dataset/DatasetReport.h"
#include "reports/estimation/CovarianceReport.h"
#include "reports/estimation/EstimationReportKinds.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "reports/taglife/TagLifeDataReport.h"

namespace sorel {

namespace {

// The lambda captures nothing, as the report type is fixed by the template argument; the runner
// arrives only when the report is built.
template <typename Report> void registerKind(int kind)
{
    ReportRegistry::registerCreator(
        kind, [](zor::ThreadRunner* runner) -> SorelReport* { return new Report(runner); });
}

} // namespace

void registerReports()
{
    // Kind 0 is built by a factory function, so it cannot go through registerKind, which calls a
    // constructor.
    ReportRegistry::registerCreator(
        0, [](zor::ThreadRunner* runner) -> SorelReport* { return createCaptHistReport(runner); });
    // The numbers are ReportKind values and must stay in step with that enum, which also selects
    // the short name.
    registerKind<CFParameterReport>(1);
    registerKind<CFCumulativeSurvivalReport>(2);
    registerKind<CjsReport>(3);
    registerKind<CumulativeCjsReport>(4);
    registerKind<CjsCovarianceReport>(5);
    registerKind<DatasetReport>(6);
    registerKind<ModeledCovarianceReport>(7);
    registerKind<ModeledCumulativeSurvivalReport>(8);
    registerKind<ParameterReport>(9);
    registerKind<TagLifeCorrectionReport>(10);
    registerKind<TagLifeDataReport>(11);
}

} // namespace sorel
