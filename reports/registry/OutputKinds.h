#pragma once

#include <QString>

namespace sorel {

// The table and tree models kept by the model registry.
enum ModelKind {
    AttributesModelKind = 0,
    AttributeGroupSelectionModelKind = 1,
    CommonParamModelKind = 2,
    ConstrainCaptureModelKind = 3,
    ConstrainSurvivalModelKind = 4,
    MultiRunAttributeGroupSelectionModelKind = 5,
    OutputSelectionMultiModelKind = 6,
    OutputSelectionSingleModelKind = 7,
    ReleaseSiteMappingModelKind = 8,
    SiteSelectionModelKind = 9,
    TagLifeWidgetModelKind = 10,
    TagLifeGroupMappingModelKind = 11,
    ModelKindCount = 12
};

enum ReportKind {
    CaptHistReportKind = 0,
    ClosedFormReportKind = 1,
    ClosedFormCumReportKind = 2,
    CjsReportKind = 3,
    CjsCumReportKind = 4,
    CjsCovarReportKind = 5,
    DatasetReportKind = 6,
    ModeledCovarReportKind = 7,
    ModeledCumReportKind = 8,
    ModeledReportKind = 9,
    TagLifeReportKind = 10,
    TagLifeDataReportKind = 11,
    ReportKindCount = 12
};

// Where an operation takes a report kind, this one stands for every kind.
constexpr int EveryReportKind = ReportKindCount;

enum PlotKind {
    MixingPlotKind = 0,
    TagLifeDataPlotKind = 1,
    TagLifeByDetPlotKind = 2,
    TagLifeByRelPlotKind = 3,
    PlotKindCount = 4
};

// "CaptHist" ... "TagLifeData": the report's name and the suffix of its files; empty outside
// the table.
QString reportShortName(int kind);
// "Mixing", "TagLifeData", "TagLifeByDet", "TagLifeByRel"; empty outside the table.
QString plotShortName(int kind);
// "Downstream Mixing" for the mixing plot; empty for the others.
QString plotTitle(int kind);
// The title of Qwt axis QwtPlot::yLeft (0) or QwtPlot::xBottom (2) of a plot kind; empty for
// other axes.
QString plotAxisTitle(int kind, int axis);

} // namespace sorel
