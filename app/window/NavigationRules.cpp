/*
 * Turns a snapshot of the study's data state into the set of navigation items that may be used.
 * enabledNavItems starts from a fixed set that needs no condition and adds to it row by row, so a
 * row can add items but not take one away. ruledNavItems is the full list, and an item found there
 * but not in the enabled set is one the state rules out. An item given a rule in the first
 * function therefore has to be listed in the second too.
 */
#include "app/window/NavigationRules.h"

#include "app/window/NavIds.h"

namespace sorel {

namespace {
using N = NavIds;
}

bool estimationReady(const NavState& s)
{
    // With corrections disabled the tag-life fields are ignored, so a dataset with tagLifeDatasets
    // at 0 is ready. Otherwise all three terms must hold: 2 tag-life datasets with estimates but
    // correctionComplete false give false.
    return s.hasDataset && ((s.tagLifeDatasets > 0 && s.estimatesExist && s.correctionComplete) ||
                            s.correctionsDisabled);
}

QSet<int> enabledNavItems(const NavState& s)
{
    const bool ready = estimationReady(s);
    const bool tagLife = !s.correctionsDisabled;
    const int T = s.tagLifeDatasets;
    QSet<int> on{N::CaptureHistoryDataNav,  N::AnalysisNav,
                 N::CaptHistReportsNav,     N::ModeledReportsNav,
                 N::ClosedFormEstimatesNav, N::ModeledEstimatesNav,
                 N::ModelingProcessNav};
    auto enable = [&on](bool condition, std::initializer_list<int> ids) {
        if (condition)
            for (int id : ids)
                on.insert(id);
    };
    enable(s.hasDataset, {N::LoadAttributeGroupNav, N::DefineReleaseGroupsNav, N::SelectSitesNav,
                          N::CaptHistReportNav, N::CjsReportNav, N::ConstrainParamsNav});
    enable(s.attributes, {N::SelectAttributeGroupNav});
    enable(tagLife, {N::TagLifeDataNav, N::LoadTagLifeNav});
    enable(T > 0 && tagLife, {N::FitTagLifeNav});
    // The limit is 2 here but 1 for fitting: with a dataset and corrections on, T = 1 enables
    // FitTagLifeNav alone, and T = 2 enables MapTagLifeNav as well.
    enable(s.hasDataset && T >= 2 && tagLife, {N::MapTagLifeNav});
    enable(s.hasDataset && T > 0 && s.curvesAssigned && tagLife, {N::CalcTagCorrectionNav});
    enable(s.estimatesExist && tagLife, {N::ViewTagCorrectionNav});
    // The single flag splits this row from the next: once there is a dataset, exactly one of the
    // two applies.
    enable(s.hasDataset && !s.single, {N::ViewMixingNav});
    enable(s.hasDataset && s.single, {N::CjsCumReportNav, N::CjsCovarReportNav});
    enable(ready && !s.severalBins, {N::ClosedFormReportNav});
    enable(s.single && ready && !s.severalBins, {N::ClosedFormCumReportNav});
    enable(ready, {N::ComputeNav});
    enable(ready && !s.oneRelease, {N::EquateParamsNav});
    enable(s.estimateActive && tagLife, {N::FullVarianceNav});
    enable(s.estimateActive, {N::ModeledReportNav});
    enable(s.single && s.estimateActive, {N::ModeledCumReportNav, N::ModeledCovarReportNav});
    enable(s.attributes && tagLife, {N::MultiRunModeNav, N::ConfigureAndRunNav});
    return on;
}

QSet<int> ruledNavItems()
{
    return {N::CaptureHistoryDataNav,   N::AnalysisNav,
            N::CaptHistReportsNav,      N::ModeledReportsNav,
            N::ClosedFormEstimatesNav,  N::ModeledEstimatesNav,
            N::ModelingProcessNav,      N::LoadAttributeGroupNav,
            N::SelectAttributeGroupNav, N::TagLifeDataNav,
            N::LoadTagLifeNav,          N::FitTagLifeNav,
            N::MapTagLifeNav,           N::CalcTagCorrectionNav,
            N::ViewTagCorrectionNav,    N::ViewMixingNav,
            N::DefineReleaseGroupsNav,  N::SelectSitesNav,
            N::CaptHistReportNav,       N::CjsReportNav,
            N::ConstrainParamsNav,      N::CjsCumReportNav,
            N::CjsCovarReportNav,       N::ClosedFormReportNav,
            N::ClosedFormCumReportNav,  N::ComputeNav,
            N::EquateParamsNav,         N::FullVarianceNav,
            N::ModeledReportNav,        N::ModeledCumReportNav,
            N::ModeledCovarReportNav,   N::MultiRunModeNav,
            N::ConfigureAndRunNav};
}

} // namespace sorel
