/*
 * Checks the rules that turn a NavState into the set of enabled navigation items and into the
 * answer whether estimation can run. States are built by hand and handed to the free functions of
 * sorel, so no window is created here and SorelWindow only lends its item ids. The table test
 * compares the whole enabled set with a full expected list, so an extra item fails just as a
 * missing one does. The other two tests check that enabled items stay within the ruled ones and
 * what makes a state ready for estimation.
 */
#include "app/window/NavigationRules.h"

#include "app/window/SorelWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

using sorel::NavState;

using N = SorelWindow;

namespace {

// A QSet gives its values in no fixed order, so the ids are put in ascending order before they can
// be compared with a list.
QList<int> sorted(const QSet<int>& ids)
{
    QList<int> list = ids.values();
    std::sort(list.begin(), list.end());
    return list;
}

// One row of the table. The enabled list must be complete and ascending, since it is compared
// element by element with the output of sorted().
struct Case {
    const char* name;
    NavState state;
    QList<int> enabled;
};

// Builds a state from pointers to its bool members: the flags named become true and the others
// keep the defaults of NavState. For example, with({&NavState::hasDataset}, 2) has a dataset and
// two tag-life datasets.
NavState with(std::initializer_list<bool NavState::*> on, int tagLife = 0)
{
    NavState s;
    for (bool NavState::*flag : on)
        s.*flag = true;
    // Written even when the caller gives no count, so a state has no tag-life datasets unless its
    // row says so.
    s.tagLifeDatasets = tagLife;
    return s;
}

} // namespace

// Each row: a data state and exactly the ruled items it enables (attribute grouping, loading a
// capture history and assigning tag-life curves are not ruled).
TEST(NavigationRules, EnabledItemsFollowTheDataState)
{
    // The items expected in every row, whatever the state; with no data and corrections disabled
    // these seven are the whole result.
    const QList<int> always{N::AnalysisNav,         N::ModeledReportsNav,
                            N::CaptHistReportsNav,  N::CaptureHistoryDataNav,
                            N::ModeledEstimatesNav, N::ClosedFormEstimatesNav,
                            N::ModelingProcessNav};
    // Sorting the joined list lets a row name its items in any order. Duplicates are kept, so a
    // row that repeats an item, or names one already in always, can't match the set.
    auto plus = [&always](QList<int> extra) {
        QList<int> ids = always + extra;
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Neighbouring rows are best read as differences. Disabling corrections on a paired dataset
    // adds ComputeNav, EquateParamsNav and ClosedFormReportNav and removes LoadTagLifeNav and
    // TagLifeDataNav; severalBins then takes away ClosedFormReportNav alone. The tag-life count
    // matters too: one dataset brings FitTagLifeNav, two bring MapTagLifeNav as well.
    const Case cases[] = {
        {"no data", NavState{}, plus({N::LoadTagLifeNav, N::TagLifeDataNav})},
        {"no data, corrections disabled", with({&NavState::correctionsDisabled}), plus({})},
        {"paired dataset, no tag life", with({&NavState::hasDataset}),
         plus({N::CaptHistReportNav, N::CjsReportNav, N::ConstrainParamsNav,
               N::LoadAttributeGroupNav, N::LoadTagLifeNav, N::ViewMixingNav,
               N::DefineReleaseGroupsNav, N::SelectSitesNav, N::TagLifeDataNav})},
        {"single dataset", with({&NavState::hasDataset, &NavState::single}),
         plus({N::CaptHistReportNav, N::CjsCovarReportNav, N::CjsReportNav, N::CjsCumReportNav,
               N::ConstrainParamsNav, N::LoadAttributeGroupNav, N::LoadTagLifeNav,
               N::DefineReleaseGroupsNav, N::SelectSitesNav, N::TagLifeDataNav})},
        {"dataset, corrections disabled: compute without tag-life data",
         with({&NavState::hasDataset, &NavState::correctionsDisabled}),
         plus({N::CaptHistReportNav, N::CjsReportNav, N::ConstrainParamsNav, N::ComputeNav,
               N::EquateParamsNav, N::LoadAttributeGroupNav, N::ViewMixingNav,
               N::ClosedFormReportNav, N::DefineReleaseGroupsNav, N::SelectSitesNav})},
        {"disabled, several bins keep closed form report off",
         with({&NavState::hasDataset, &NavState::correctionsDisabled, &NavState::severalBins}),
         plus({N::CaptHistReportNav, N::CjsReportNav, N::ConstrainParamsNav, N::ComputeNav,
               N::EquateParamsNav, N::LoadAttributeGroupNav, N::ViewMixingNav,
               N::DefineReleaseGroupsNav, N::SelectSitesNav})},
        {"one tag-life dataset, curves assigned, no estimates",
         with({&NavState::hasDataset, &NavState::curvesAssigned}, 1),
         plus({N::CalcTagCorrectionNav, N::CaptHistReportNav, N::CjsReportNav,
               N::ConstrainParamsNav, N::LoadAttributeGroupNav, N::LoadTagLifeNav, N::ViewMixingNav,
               N::DefineReleaseGroupsNav, N::SelectSitesNav, N::TagLifeDataNav, N::FitTagLifeNav})},
        {"two tag-life datasets map to lots", with({&NavState::hasDataset}, 2),
         plus({N::CaptHistReportNav, N::CjsReportNav, N::ConstrainParamsNav,
               N::LoadAttributeGroupNav, N::LoadTagLifeNav, N::ViewMixingNav,
               N::DefineReleaseGroupsNav, N::SelectSitesNav, N::TagLifeDataNav, N::MapTagLifeNav,
               N::FitTagLifeNav})},
        {"correction ready and estimated, single with one release",
         with({&NavState::hasDataset, &NavState::single, &NavState::oneRelease,
               &NavState::curvesAssigned, &NavState::estimatesExist, &NavState::correctionComplete,
               &NavState::estimateActive},
              1),
         plus({N::CalcTagCorrectionNav,   N::CaptHistReportNav,
               N::CjsCovarReportNav,      N::CjsReportNav,
               N::CjsCumReportNav,        N::ConstrainParamsNav,
               N::ViewTagCorrectionNav,   N::ComputeNav,
               N::FullVarianceNav,        N::LoadAttributeGroupNav,
               N::LoadTagLifeNav,         N::ModeledCovarReportNav,
               N::ModeledReportNav,       N::ModeledCumReportNav,
               N::ClosedFormReportNav,    N::ClosedFormCumReportNav,
               N::DefineReleaseGroupsNav, N::SelectSitesNav,
               N::TagLifeDataNav,         N::FitTagLifeNav})},
        {"estimates exist but correction incomplete",
         with({&NavState::hasDataset, &NavState::estimatesExist}, 1),
         plus({N::CaptHistReportNav, N::CjsReportNav, N::ConstrainParamsNav,
               N::ViewTagCorrectionNav, N::LoadAttributeGroupNav, N::LoadTagLifeNav,
               N::ViewMixingNav, N::DefineReleaseGroupsNav, N::SelectSitesNav, N::TagLifeDataNav,
               N::FitTagLifeNav})},
        {"attributes enable selection and multi-run",
         with({&NavState::hasDataset, &NavState::attributes}),
         plus({N::SelectAttributeGroupNav, N::CaptHistReportNav, N::CjsReportNav,
               N::ConstrainParamsNav, N::ConfigureAndRunNav, N::LoadAttributeGroupNav,
               N::LoadTagLifeNav, N::ViewMixingNav, N::MultiRunModeNav, N::DefineReleaseGroupsNav,
               N::SelectSitesNav, N::TagLifeDataNav})},
        {"attributes with corrections disabled: no multi-run",
         with({&NavState::hasDataset, &NavState::attributes, &NavState::correctionsDisabled}),
         plus({N::SelectAttributeGroupNav, N::CaptHistReportNav, N::CjsReportNav,
               N::ConstrainParamsNav, N::ComputeNav, N::EquateParamsNav, N::LoadAttributeGroupNav,
               N::ViewMixingNav, N::ClosedFormReportNav, N::DefineReleaseGroupsNav,
               N::SelectSitesNav})},
    };
    // A mismatch doesn't stop the loop, so one run reports each failing row by its name.
    for (const Case& c : cases)
        EXPECT_EQ(c.enabled, sorted(sorel::enabledNavItems(c.state))) << c.name;
}

// The check goes one way: each enabled item must be ruled, but a ruled item that this state leaves
// disabled passes unnoticed.
TEST(NavigationRules, EveryEnabledItemIsRuled)
{
    // Many flags are set to enable a wide range of items. correctionsDisabled stays out because it
    // turns tag-life items off, as the table shows.
    NavState all = with({&NavState::hasDataset, &NavState::single, &NavState::curvesAssigned,
                         &NavState::estimatesExist, &NavState::correctionComplete,
                         &NavState::estimateActive, &NavState::attributes},
                        3);
    const QSet<int> ruled = sorel::ruledNavItems();
    for (int id : sorel::enabledNavItems(all))
        EXPECT_TRUE(ruled.contains(id)) << id;
    // Together with the loop above, this means that the state built here can't enable one of these
    // three either.
    EXPECT_FALSE(ruled.contains(N::AttributeGroupingNav));
    EXPECT_FALSE(ruled.contains(N::LoadCaptureHistoryNav));
    EXPECT_FALSE(ruled.contains(N::AssignTagLifeCurvesNav));
}

// With corrections disabled a dataset is enough. Otherwise the stored estimates and the complete
// correction count only if there is a tag-life dataset too.
TEST(NavigationRules, ReadinessNeedsADatasetAndACompleteCorrectionOrNoCorrections)
{
    EXPECT_FALSE(sorel::estimationReady(with({&NavState::correctionsDisabled})));
    EXPECT_TRUE(
        sorel::estimationReady(with({&NavState::hasDataset, &NavState::correctionsDisabled})));
    // Both correction flags are set, yet the tag-life count is 0, so the state isn't ready; the
    // next check changes only that count to 1 and is ready, without curvesAssigned being set.
    EXPECT_FALSE(sorel::estimationReady(
        with({&NavState::hasDataset, &NavState::estimatesExist, &NavState::correctionComplete})));
    EXPECT_TRUE(sorel::estimationReady(with(
        {&NavState::hasDataset, &NavState::estimatesExist, &NavState::correctionComplete}, 1)));
}
