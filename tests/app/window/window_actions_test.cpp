// The window's menus, actions and navigation items: enabled by the rules for the study's state
// while the window is free, switched off while it is busy, and back to the rules after.
#include "WindowTest.h"

#include "app/window/NavigationRules.h"
#include "app/window/SorelWindow.h"
#include "app/window/WindowActions.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <tuple>

using sorel::NavState;
using W = SorelWindow;

namespace {

auto fields(const NavState& s)
{
    return std::make_tuple(s.hasDataset, s.tagLifeDatasets, s.correctionsDisabled, s.single,
                           s.oneRelease, s.curvesAssigned, s.estimatesExist, s.correctionComplete,
                           s.estimateActive, s.severalBins, s.attributes);
}

QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The items a busy window switches off: every one that starts or shows something.
const QList<int> RunItems = sorted({W::CjsReportNav,
                                    W::CjsCumReportNav,
                                    W::CjsCovarReportNav,
                                    W::CaptHistReportNav,
                                    W::ClosedFormReportNav,
                                    W::ModeledReportNav,
                                    W::ModeledCovarReportNav,
                                    W::ClosedFormCumReportNav,
                                    W::ModeledCumReportNav,
                                    W::ViewTagCorrectionNav,
                                    W::LoadCaptureHistoryNav,
                                    W::LoadAttributeGroupNav,
                                    W::SelectAttributeGroupNav,
                                    W::LoadTagLifeNav,
                                    W::ComputeNav,
                                    W::ConstrainParamsNav,
                                    W::DefineReleaseGroupsNav,
                                    W::FitTagLifeNav,
                                    W::MapTagLifeNav,
                                    W::CalcTagCorrectionNav,
                                    W::ViewMixingNav,
                                    W::EquateParamsNav,
                                    W::FullVarianceNav,
                                    W::SelectSitesNav,
                                    W::ConfigureAndRunNav});

// The items the rules leave alone, enabled whatever the state.
const QList<int> UnruledItems = {W::AttributeGroupingNav, W::LoadCaptureHistoryNav,
                                 W::AssignTagLifeCurvesNav};

NavState stateWith(std::initializer_list<bool NavState::*> on)
{
    NavState s;
    for (bool NavState::*flag : on)
        s.*flag = true;
    return s;
}

// A design, what is loaded, whether tag-life corrections are off, and the state the rules read
// from that study. With a dataset the capture-history report is opened: a report window offers
// printing.
struct ActionsCase {
    const char* name;
    int design;
    const char* captureHistories; // null: nothing loaded
    const char* attributeGroups;  // null: none loaded
    bool correctionsDisabled;
    NavState state;
};

void PrintTo(const ActionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class WindowActionsTest : public WindowTest, public ::testing::WithParamInterface<ActionsCase> {
protected:
    QList<int> enabledItems() const
    {
        QList<int> ids;
        for (int id = 0; id <= W::FitTagLifeNav; ++id)
            if (zor::NavPanelItem* item = window->navItem(static_cast<sorel::NavId>(id)))
                if (item->isEnabled())
                    ids << id;
        return ids;
    }
    int menusEnabled() const
    {
        int count = 0;
        for (W::MenuId id : {W::EditMenu, W::SetupMenu, W::AnalysisMenu, W::OutputMenu})
            count += window->menu(id)->isEnabled() ? 1 : 0;
        return count;
    }
    int printActionsEnabled() const
    {
        int count = 0;
        for (W::StandardAction id : {W::PrintAction, W::PrintPreviewAction, W::SaveAsAction})
            count += window->action(id)->isEnabled() ? 1 : 0;
        return count;
    }
};

// Free, the window enables exactly the items the rules give for the study's state, its menus
// and the print actions its active sub-window offers; busy, none of the items that start or show
// something, no menu and no sub-window, the print actions still as the active sub-window offers
// (the run queue keeps what they ask for); free again, all as before.
TEST_P(WindowActionsTest, BusyAndFreeFollowTheRulesForTheStudysState)
{
    const ActionsCase& c = GetParam();
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey,
                                        c.correctionsDisabled);
    createWindow(c.design);
    if (c.captureHistories) {
        ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile(c.captureHistories)));
    }
    if (c.attributeGroups) {
        ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, dataFile(c.attributeGroups)));
    }
    EXPECT_EQ(fields(c.state), fields(window->actions()->readState()));
    const QSet<int> ruled = sorel::enabledNavItems(c.state);
    const QList<int> free = sorted(QList<int>(ruled.begin(), ruled.end()) + UnruledItems);
    EXPECT_EQ(free, enabledItems());
    EXPECT_EQ(4, menusEnabled());

    window->showSettingsWidget();
    QWidget* panel = window->subWindowWidget(W::SettingsWindow);
    ASSERT_NE(nullptr, panel);
    const int printing = c.captureHistories ? 3 : 0;
    if (c.captureHistories) {
        window->navItem(W::CaptHistReportNav)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
    }
    EXPECT_EQ(printing, printActionsEnabled());

    window->setBusy(true);
    QList<int> busy = free;
    busy.erase(
        std::remove_if(busy.begin(), busy.end(), [](int id) { return RunItems.contains(id); }),
        busy.end());
    EXPECT_EQ(busy, enabledItems());
    EXPECT_EQ(0, menusEnabled());
    EXPECT_EQ(printing, printActionsEnabled());
    EXPECT_FALSE(panel->isEnabled());

    window->setBusy(false);
    EXPECT_EQ(free, enabledItems());
    EXPECT_EQ(4, menusEnabled());
    EXPECT_EQ(printing, printActionsEnabled());
    EXPECT_TRUE(panel->isEnabled());
}

using S = NavState;

INSTANTIATE_TEST_SUITE_P(
    Studies, WindowActionsTest,
    ::testing::Values(
        ActionsCase{"PairedNoData", sorel::PairedReleaseStudy, nullptr, nullptr, false,
                    stateWith({&S::curvesAssigned})},
        ActionsCase{
            "SingleNoDataCorrectionsOff", sorel::SingleReleaseStudy, nullptr, nullptr, true,
            stateWith({&S::single, &S::correctionsDisabled, &S::oneRelease, &S::curvesAssigned})},
        ActionsCase{"PairedDataset", sorel::PairedReleaseStudy, "estimation/paired_per_tag.csv",
                    nullptr, false, stateWith({&S::hasDataset, &S::curvesAssigned})},
        ActionsCase{"SingleDatasetWithGroupsCorrectionsOff", sorel::SingleReleaseStudy,
                    "app/multirun.study.csv", "app/multirun_groups.csv", true,
                    stateWith({&S::hasDataset, &S::single, &S::correctionsDisabled, &S::oneRelease,
                               &S::curvesAssigned, &S::correctionComplete, &S::severalBins,
                               &S::attributes})}),
    [](const ::testing::TestParamInfo<ActionsCase>& info) { return std::string(info.param.name); });

} // namespace
