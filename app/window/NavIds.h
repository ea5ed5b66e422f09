/*
 * Fixes the numbers of the navigation items and, through a traits specialization, ties their enum
 * type to the registry of navigation items as ids owned by the application.
 */
#pragma once

#include "framework/mainwindow/RegistryIds.h"

namespace sorel {

// The navigation tree's items. Held in a class, so that the main window carries the names too.
struct NavIds {
    // The values are written out and have gaps (6, 19 to 21, 27, 31, 32, 38 and 39), so a loop
    // from 0 to 44 would meet numbers that name no item.
    enum NavId {
        AnalysisNav = 0,
        ModeledReportsNav = 1,
        AttributeGroupingNav = 2,
        SelectAttributeGroupNav = 3,
        CaptHistReportsNav = 4,
        CalcTagCorrectionNav = 5,
        // Differs by one letter from CaptHistReportsNav, which is 4.
        CaptHistReportNav = 7,
        CjsCovarReportNav = 8,
        CjsReportNav = 9,
        CjsCumReportNav = 10,
        ConstrainParamsNav = 11,
        ViewTagCorrectionNav = 12,
        CaptureHistoryDataNav = 13,
        ComputeNav = 14,
        ConfigureAndRunNav = 15,
        ModeledEstimatesNav = 16,
        ClosedFormEstimatesNav = 17,
        FullVarianceNav = 18,
        EquateParamsNav = 22,
        LoadCaptureHistoryNav = 23,
        LoadAttributeGroupNav = 24,
        LoadTagLifeNav = 25,
        ViewMixingNav = 26,
        ModeledCovarReportNav = 28,
        ModelingProcessNav = 29,
        MultiRunModeNav = 30,
        ModeledReportNav = 33,
        ModeledCumReportNav = 34,
        ClosedFormReportNav = 35,
        ClosedFormCumReportNav = 36,
        DefineReleaseGroupsNav = 37,
        SelectSitesNav = 40,
        AssignTagLifeCurvesNav = 41,
        TagLifeDataNav = 42,
        MapTagLifeNav = 43,
        FitTagLifeNav = 44
    };
};
using NavId = NavIds::NavId;

} // namespace sorel

namespace zor {
// A specialization belongs in the namespace of its template, and must be seen before the traits
// are first used with NavId; keeping it beside the enum ensures that.
template <>
struct RegistryIdTraits<sorel::NavId> : RegistryIdOf<NavItemRegistry, IdOwner::Application> {
};
} // namespace zor
