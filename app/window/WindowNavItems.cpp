// The navigation tree: its items, in the order the tree shows them, each with its entry in a
// menu where it has one.
#include "app/window/WindowActions.h"

#include "app/window/SorelWindow.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "framework/mainwindow/NavPanelView.h"

#include <QMenu>

namespace sorel {

namespace {
using W = SorelWindow;
using N = NavIds;
using zor::NavCommandItem;
using zor::NavGroupItem;
using zor::NavReportItem;
using zor::NavSectionItem;
using zor::NavWindowItem;
} // namespace

// The order of the calls fixes both the tree and the menus: a parent must be added before its
// children, and menu entries and separators follow one another as they are added. The Setup,
// Analysis and Output menus must already exist.
void WindowActions::createNavItems()
{
    W& w = window_;
    QMenu* file = w.menu(W::FileMenu);
    QMenu* setup = w.menu(W::SetupMenu);
    QMenu* analysis = w.menu(W::AnalysisMenu);
    QMenu* output = w.menu(W::OutputMenu);
    // A parent of -1 is the root.
    auto add = [&w](NavId id, int type, const QString& text, int parent, QMenu* m) {
        // The parent is looked up by id at the time of the call, so one not yet added could not be
        // found. A null menu gives an entry in the tree only.
        return w.addNavItem(id, type, text,
                            parent < 0 ? nullptr : w.navItem(static_cast<NavId>(parent)), m);
    };

    add(N::CaptureHistoryDataNav, NavSectionItem, W::tr("Capture History Data"), -1, nullptr);
    // The tree and the menus group differently: this item sits under the capture history section
    // but its menu entry goes to File, as do the other two load commands.
    add(N::LoadCaptureHistoryNav, NavWindowItem, QStringLiteral("Load Capture History Data"),
        N::CaptureHistoryDataNav, file);
    add(N::DefineReleaseGroupsNav, NavWindowItem, QStringLiteral("Define Release Groups"),
        N::CaptureHistoryDataNav, setup);
    add(N::ViewMixingNav, NavWindowItem, QStringLiteral("View Mixing"), N::CaptureHistoryDataNav,
        setup);
    add(N::SelectSitesNav, NavWindowItem, QStringLiteral("Select Downstream Sites"),
        N::CaptureHistoryDataNav, setup);
    add(N::CaptHistReportsNav, NavGroupItem, QStringLiteral("Reports"), N::CaptureHistoryDataNav,
        nullptr);
    add(N::CaptHistReportNav, NavReportItem, QStringLiteral("Capture History Report"),
        N::CaptHistReportsNav, output);
    add(N::CjsReportNav, NavReportItem, QStringLiteral("CJS Report"), N::CaptHistReportsNav,
        output);
    add(N::CjsCumReportNav, NavReportItem, QStringLiteral("Cumulative CJS Report"),
        N::CaptHistReportsNav, output);
    add(N::AttributeGroupingNav, NavGroupItem, W::tr("Attribute Grouping"),
        N::CaptureHistoryDataNav, nullptr);
    add(N::LoadAttributeGroupNav, NavWindowItem, QStringLiteral("Load Attribute Group File"),
        N::AttributeGroupingNav, file);
    add(N::SelectAttributeGroupNav, NavWindowItem, QStringLiteral("Select Attribute Group"),
        N::AttributeGroupingNav, setup);
    add(N::TagLifeDataNav, NavSectionItem, W::tr("Tag Life Data"), -1, nullptr);
    add(N::LoadTagLifeNav, NavWindowItem, QStringLiteral("Load Tag Life Data"), N::TagLifeDataNav,
        file);
    add(N::AssignTagLifeCurvesNav, NavGroupItem, QStringLiteral("Assign Tag Life Curves "),
        N::TagLifeDataNav, nullptr);
    // Placed here because a separator goes to the end of the menu as it stands: it divides the
    // capture history and attribute entries from the tag-life entries added next.
    setup->addSeparator();
    add(N::FitTagLifeNav, NavWindowItem, QStringLiteral("Fit Tag Life Curves"),
        N::AssignTagLifeCurvesNav, setup);
    add(N::MapTagLifeNav, NavWindowItem, QStringLiteral("Map Tag Life Data to Lots"),
        N::AssignTagLifeCurvesNav, setup);
    add(N::CalcTagCorrectionNav, NavCommandItem, QStringLiteral("Calculate Tag Correction Table"),
        N::TagLifeDataNav, analysis);
    // Sets the tag correction table apart from the capture history and CJS reports already in the
    // Output menu.
    output->addSeparator();
    // Created as a window item, but activating it leads to a report through the table in
    // WindowActions.
    add(N::ViewTagCorrectionNav, NavWindowItem, QStringLiteral("View Tag Life Correction Table"),
        N::TagLifeDataNav, output);
    // Takes its text from the Analysis menu, so the section and the menu carry the same translated
    // title.
    add(N::AnalysisNav, NavSectionItem, analysis->title(), -1, nullptr);
    add(N::ClosedFormEstimatesNav, NavGroupItem, QStringLiteral("Closed Form Estimates"),
        N::AnalysisNav, nullptr);
    // Starts the closed form group in the Output menu; the modeled reports get their own separator
    // further down.
    output->addSeparator();
    add(N::ClosedFormReportNav, NavReportItem, QStringLiteral("Closed Form Parameter Report"),
        N::ClosedFormEstimatesNav, output);
    add(N::ClosedFormCumReportNav, NavReportItem,
        QStringLiteral("Cumulative Closed Form Survival Report"), N::ClosedFormEstimatesNav,
        output);
    add(N::ModeledEstimatesNav, NavGroupItem, QStringLiteral("Modeled Survival Estimates"),
        N::AnalysisNav, nullptr);
    add(N::ModelingProcessNav, NavGroupItem, QStringLiteral("Modeling Process"),
        N::ModeledEstimatesNav, nullptr);
    // Divides the tag correction command, added to the Analysis menu earlier, from the modeling
    // commands.
    analysis->addSeparator();
    add(N::EquateParamsNav, NavCommandItem, QStringLiteral("Equate Parameters Across Releases"),
        N::ModelingProcessNav, analysis);
    add(N::ConstrainParamsNav, NavCommandItem, QStringLiteral("Constrain Parameters"),
        N::ModelingProcessNav, analysis);
    // Keeps the two steps that set up the parameters apart from Compute and the full variance,
    // which start calculations.
    analysis->addSeparator();
    add(N::ComputeNav, NavCommandItem, QStringLiteral("Compute"), N::ModelingProcessNav, analysis);
    // Its parent is the modeled estimates group, not the modeling process, so in the tree it
    // stands beside that process while in the menu it directly follows Compute.
    add(N::FullVarianceNav, NavCommandItem, QStringLiteral("Estimate Full Variance"),
        N::ModeledEstimatesNav, analysis);
    add(N::ModeledReportsNav, NavGroupItem, QStringLiteral("Reports"), N::ModeledEstimatesNav,
        nullptr);
    output->addSeparator();
    add(N::ModeledReportNav, NavReportItem, QStringLiteral("Parameter Report"),
        N::ModeledReportsNav, output);
    add(N::ModeledCumReportNav, NavReportItem, QStringLiteral("Cumulative Survival Report"),
        N::ModeledReportsNav, output);
    add(N::MultiRunModeNav, NavSectionItem, W::tr("Multi-Run Mode"), -1, nullptr);
    // Has no menu entry, so the tree is the only place where this function offers it.
    add(N::ConfigureAndRunNav, NavCommandItem, QStringLiteral("Configure and Run"),
        N::MultiRunModeNav, nullptr);
    output->addSeparator();
    // Created after the ordinary reports so that the submenu follows them in Output;
    // createReportGeneratorAction later adds its entry below.
    QMenu* diagnostics = w.addSubMenu(W::OutputMenu, W::DiagnosticsMenu, W::tr("Diagnostics"));
    // The two covariance reports belong to report groups made earlier, but are added only now
    // because their menu, Diagnostics, did not exist before. They therefore come after the other
    // reports of their groups.
    add(N::CjsCovarReportNav, NavReportItem, QStringLiteral("CJS Covariance Report"),
        N::CaptHistReportsNav, diagnostics);
    add(N::ModeledCovarReportNav, NavReportItem, QStringLiteral("Survival Covariance Report"),
        N::ModeledReportsNav, diagnostics);
    // Done last, when all the groups have their children. The tag-life dataset items are not among
    // them; updateTagLifeItems adds those separately.
    w.navView()->expandAll();
}

} // namespace sorel
