/*
 * Builds the window's menus and decides which actions and navigation items can be used. Between
 * runs, readState gathers the study's facts and enableByRules applies the rules to them; around a
 * run, setEnabled switches a fixed set of menus and items. The print actions are derived
 * separately from the active sub-window. Lookup tables filled in the constructor translate an
 * activated item into the report or sub-window it opens, and the tag-life items carry their
 * dataset id themselves.
 */
#include "app/window/WindowActions.h"

#include "app/window/PrintAndSave.h"
#include "app/window/SorelWindow.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/DatasetAttributesController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/schema/TagLifeDatasetModel.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>

namespace sorel {

namespace {

using W = SorelWindow;
using N = NavIds;

// The menus a run switches off; the base's menus stay, their navigation entries among the
// items below.
constexpr W::MenuId RunMenus[] = {W::EditMenu, W::SetupMenu, W::AnalysisMenu, W::OutputMenu};

// The navigation items a run switches off: every one that starts or shows something.
constexpr NavId RunNavItems[] = {N::CjsReportNav,
                                 N::CjsCumReportNav,
                                 N::CjsCovarReportNav,
                                 N::CaptHistReportNav,
                                 N::ClosedFormReportNav,
                                 N::ModeledReportNav,
                                 N::ModeledCovarReportNav,
                                 N::ClosedFormCumReportNav,
                                 N::ModeledCumReportNav,
                                 N::ViewTagCorrectionNav,
                                 N::LoadCaptureHistoryNav,
                                 N::LoadAttributeGroupNav,
                                 N::SelectAttributeGroupNav,
                                 N::LoadTagLifeNav,
                                 N::ComputeNav,
                                 N::ConstrainParamsNav,
                                 N::DefineReleaseGroupsNav,
                                 N::FitTagLifeNav,
                                 N::MapTagLifeNav,
                                 N::CalcTagCorrectionNav,
                                 N::ViewMixingNav,
                                 N::EquateParamsNav,
                                 N::FullVarianceNav,
                                 N::SelectSitesNav,
                                 N::ConfigureAndRunNav};

} // namespace

// No navigation item is in both tables, so an item opens either a report or a sub-window. The
// tables decide this, not the item's type in the tree: ViewTagCorrectionNav is created as a window
// item yet opens a report.
WindowActions::WindowActions(SorelWindow& window)
    : window_(window), navReports_{{N::CaptHistReportNav, CaptHistReportKind},
                                   {N::CjsCovarReportNav, CjsCovarReportKind},
                                   {N::CjsReportNav, CjsReportKind},
                                   {N::CjsCumReportNav, CjsCumReportKind},
                                   {N::ViewTagCorrectionNav, TagLifeReportKind},
                                   {N::ModeledCovarReportNav, ModeledCovarReportKind},
                                   {N::ModeledReportNav, ModeledReportKind},
                                   {N::ModeledCumReportNav, ModeledCumReportKind},
                                   {N::ClosedFormReportNav, ClosedFormReportKind},
                                   {N::ClosedFormCumReportNav, ClosedFormCumReportKind}},
      navWindows_{{N::SelectAttributeGroupNav, W::AttributeSelectionWindow},
                  {N::ConstrainParamsNav, W::ConstrainParamsWindow},
                  {N::EquateParamsNav, W::CommonParamsWindow},
                  {N::ViewMixingNav, W::MixingWindow},
                  {N::DefineReleaseGroupsNav, W::ReleaseSiteMappingWindow},
                  {N::SelectSitesNav, W::SitesWindow},
                  {N::MapTagLifeNav, W::TagLifeMappingWindow},
                  {N::FitTagLifeNav, W::TagLifeWindow}}
{
}

// Must run before createNavItems, which fetches these menus and adds entries to them.
void WindowActions::createMenus()
{
    W& w = window_;
    QMenu* edit = w.addMenu(W::EditMenu, W::tr("Edit"), W::ViewMenu);
    QObject::connect(
        w.addAction(W::EditMenu, W::ChangeStudyDesignAction, W::tr("Change Study Design")),
        &QAction::triggered, &w, &W::showStudyDesignWidget);
    QObject::connect(w.addAction(W::EditMenu, W::SettingsAction, W::tr("Settings")),
                     &QAction::triggered, &w, &W::showSettingsWidget);
    QObject::connect(
        w.addAction(W::EditMenu, W::OptimizerSettingsAction, W::tr("Optimizer Settings")),
        &QAction::triggered, &w, &W::showOptimizerSettingsDialog);
    edit->addSeparator();
    QObject::connect(w.addAction(W::EditMenu, W::ClearDataAction, W::tr("Clear Data")),
                     &QAction::triggered, &w, &W::onResetData);
    QObject::connect(w.addAction(W::EditMenu, W::FactoryResetAction, W::tr("Factory Reset")),
                     &QAction::triggered, &w, &W::onResetAll);
    // The standard Save action may be absent; where it exists it is hidden, not removed.
    if (QAction* save = w.action(W::SaveAction))
        save->setVisible(false);

    w.addMenu(W::SetupMenu, W::tr("Diagnostics and Setup"), W::ViewMenu);
    w.addMenu(W::AnalysisMenu, W::tr("Analysis"), W::ViewMenu);
    w.addMenu(W::OutputMenu, W::tr("Output"), W::ViewMenu);
}

// Runs after createNavItems so that the separator and the generator land below the report entries.
// The Output menu must already exist, as it is used without a null test.
void WindowActions::createReportGeneratorAction()
{
    W& w = window_;
    w.menu(W::OutputMenu)->addSeparator();
    QObject::connect(
        w.addAction(W::OutputMenu, W::ReportGeneratorAction, W::tr("Report Generator")),
        &QAction::triggered, &w, &W::showReportGeneratorDialog);
}

// Although const, this can write to the settings: it withdraws an active estimate that the study
// no longer supports.
NavState WindowActions::readState() const
{
    SorelSettings* settings = SorelSettings::instance();
    const int d = window_.currentDataset();
    NavState state;
    // The current dataset is -1 when there is none.
    state.hasDataset = d != -1;
    state.tagLifeDatasets = cachedTagLifeDatasetCount();
    state.correctionsDisabled = settings->value(TagLifeCorrectionsDisabledKey).toBool();
    state.single = window_.studyDesign() == SingleReleaseStudy;
    // The releases are queried only for a single-release design, and exactly one must be found;
    // two releases, or none, give false.
    state.oneRelease = state.single && GroupsReleasesController().designReleaseIds(d).size() == 1;
    state.curvesAssigned = window_.tagLifeCurvesAssigned();
    state.estimatesExist = TagLifeDatasetsController().estimatesExist();
    state.correctionComplete = window_.dataMgr()->correctionComplete();
    // estimationReady sees only the fields filled so far, so any field it depends on must be set
    // above this line. The flag is cleared before it is read back, so the returned state never
    // shows an active estimate that is not ready.
    if (!estimationReady(state))
        settings->setValue(IsEstimateActiveKey, false);
    state.estimateActive = settings->value(IsEstimateActiveKey).toBool();
    state.severalBins = BinsController().hasSeveralBinsPerRelease(d);
    state.attributes = !DatasetAttributesController().attributes(d).isEmpty();
    return state;
}

void WindowActions::enableByRules(const NavState& state)
{
    // Switched off first because updatePrintActions does nothing when no sub-window is active, and
    // the old state would otherwise remain.
    setPrintActionsEnabled(false);
    const QSet<int> enabled = enabledNavItems(state);
    // Each ruled item is set either way, so one that the state no longer allows is switched off.
    // Items outside ruledNavItems are not touched.
    for (int id : ruledNavItems())
        window_.setNavItemEnabled(static_cast<NavId>(id), enabled.contains(id));
    // The active sub-window does not change here, so nothing else would enable them again.
    updatePrintActions();
}

void WindowActions::setEnabled(bool on)
{
    // A menu that has not been created is skipped.
    for (W::MenuId id : RunMenus)
        if (QMenu* m = window_.menu(id))
            m->setEnabled(on);
    // Switching on enables all the listed items without asking the rules; enableByRules has to
    // follow for the study's state to count.
    for (NavId id : RunNavItems)
        window_.setNavItemEnabled(id, on);
    setPrintActionsEnabled(false);
    updatePrintActions();
}

void WindowActions::enablePrintingFor(QMdiSubWindow* subWindow)
{
    const std::optional<zor::SubWindowKey> id = window_.subWindowId(subWindow);
    // A sub-window without a registered id offers nothing; the id is read only when there is one.
    setPrintActionsEnabled(id && offersPrinting(*id));
}

void WindowActions::updatePrintActions()
{
    if (QMdiSubWindow* sub = window_.activeSubWindow())
        enablePrintingFor(sub);
}

// Print, preview and Save As share one state, so they are always changed together here.
void WindowActions::setPrintActionsEnabled(bool enabled)
{
    for (W::StandardAction id : {W::PrintAction, W::PrintPreviewAction, W::SaveAsAction})
        window_.setActionEnabled(id, enabled);
}

bool WindowActions::offersPrinting(zor::SubWindowKey id) const
{
    return PrintAndSave::isPlotPanel(id) || window_.isReportWindow(id);
}

std::optional<int> WindowActions::reportOf(int navItem) const
{
    // Searching instead of taking a default value keeps an unknown item apart from a report kind
    // that might be 0.
    const auto found = navReports_.constFind(navItem);
    if (found == navReports_.cend())
        return std::nullopt;
    return found.value();
}

std::optional<zor::SubWindowKey> WindowActions::subWindowOf(int navItem) const
{
    const auto found = navWindows_.constFind(navItem);
    if (found == navWindows_.cend())
        return std::nullopt;
    return found.value();
}

// Rebuilds the whole list instead of updating it, so renamed, added and deleted datasets need no
// separate handling. Without the parent item nothing is changed.
void WindowActions::updateTagLifeItems()
{
    zor::NavPanelItem* parent = window_.navItem(N::LoadTagLifeNav);
    if (!parent)
        return;
    window_.clearNavItem(N::LoadTagLifeNav);
    // Emptied along with the children, so that tagLifeDatasetOf does not compare against items of
    // an earlier build.
    tagLifeItems_.clear();
    const QMap<int, QString> names = SorelDB::instance()->columnMap(
        TagLifeDatasetsTable, TagLifeDatasetModel::IdColumn, TagLifeDatasetModel::NameColumn);
    // A QMap iterates by key, so the items appear in ascending dataset id, not by name.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        zor::NavPanelItem* item = window_.createNavItem(zor::NavDefaultItem, it.value(), parent,
                                                        nullptr, nullptr, nullptr);
        // The id travels with the item and is what tagLifeDatasetOf returns; names need not be
        // unique.
        item->setData(it.key());
        tagLifeItems_.append(item);
    }
}

std::optional<int> WindowActions::tagLifeDatasetOf(const zor::NavPanelItem* item) const
{
    // Compares pointers before reading the data, so another item that happens to hold a number is
    // not mistaken for a dataset. An item made for dataset 4 returns 4.
    for (const zor::NavPanelItem* tagLife : tagLifeItems_)
        if (tagLife == item)
            return item->data().toInt();
    return std::nullopt;
}

} // namespace sorel
