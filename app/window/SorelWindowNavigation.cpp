// The navigation tree: its items, the enabling by data state (rules in NavigationRules), the
// enabling around runs, activation and the context menu of the tag-life dataset items.
#include "app/window/SorelWindow.h"

#include "app/window/NavigationRules.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/NavPanelView.h"
#include "framework/mainwindow/Prompter.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/DatasetAttributesController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QMenu>

using zor::NavCommandItem;
using zor::NavGroupItem;
using zor::NavReportItem;
using zor::NavSectionItem;
using zor::NavWindowItem;

void SorelWindow::createNavItems()
{
    QMenu* file = menu(FileMenu);
    QMenu* setup = menu(SetupMenu);
    QMenu* analysis = menu(AnalysisMenu);
    QMenu* output = menu(OutputMenu);
    // A parent of -1 is the root.
    auto add = [this](NavId id, int type, const QString& text, int parent, QMenu* m) {
        return addNavItem(id, type, text,
                          parent < 0 ? nullptr : navItem(static_cast<NavId>(parent)), m);
    };

    add(CaptureHistoryDataNav, NavSectionItem, tr("Capture History Data"), -1, nullptr);
    add(LoadCaptureHistoryNav, NavWindowItem, QStringLiteral("Load Capture History Data"),
        CaptureHistoryDataNav, file);
    add(DefineReleaseGroupsNav, NavWindowItem, QStringLiteral("Define Release Groups"),
        CaptureHistoryDataNav, setup);
    add(ViewMixingNav, NavWindowItem, QStringLiteral("View Mixing"), CaptureHistoryDataNav, setup);
    add(SelectSitesNav, NavWindowItem, QStringLiteral("Select Downstream Sites"),
        CaptureHistoryDataNav, setup);
    add(CaptHistReportsNav, NavGroupItem, QStringLiteral("Reports"), CaptureHistoryDataNav,
        nullptr);
    add(CaptHistReportNav, NavReportItem, QStringLiteral("Capture History Report"),
        CaptHistReportsNav, output);
    add(CjsReportNav, NavReportItem, QStringLiteral("CJS Report"), CaptHistReportsNav, output);
    add(CjsCumReportNav, NavReportItem, QStringLiteral("Cumulative CJS Report"), CaptHistReportsNav,
        output);
    add(AttributeGroupingNav, NavGroupItem, tr("Attribute Grouping"), CaptureHistoryDataNav,
        nullptr);
    add(LoadAttributeGroupNav, NavWindowItem, QStringLiteral("Load Attribute Group File"),
        AttributeGroupingNav, file);
    add(SelectAttributeGroupNav, NavWindowItem, QStringLiteral("Select Attribute Group"),
        AttributeGroupingNav, setup);
    add(TagLifeDataNav, NavSectionItem, tr("Tag Life Data"), -1, nullptr);
    add(LoadTagLifeNav, NavWindowItem, QStringLiteral("Load Tag Life Data"), TagLifeDataNav, file);
    add(AssignTagLifeCurvesNav, NavGroupItem, QStringLiteral("Assign Tag Life Curves "),
        TagLifeDataNav, nullptr);
    setup->addSeparator();
    add(FitTagLifeNav, NavWindowItem, QStringLiteral("Fit Tag Life Curves"), AssignTagLifeCurvesNav,
        setup);
    add(MapTagLifeNav, NavWindowItem, QStringLiteral("Map Tag Life Data to Lots"),
        AssignTagLifeCurvesNav, setup);
    add(CalcTagCorrectionNav, NavCommandItem, QStringLiteral("Calculate Tag Correction Table"),
        TagLifeDataNav, analysis);
    output->addSeparator();
    add(ViewTagCorrectionNav, NavWindowItem, QStringLiteral("View Tag Life Correction Table"),
        TagLifeDataNav, output);
    add(AnalysisNav, NavSectionItem, analysis->title(), -1, nullptr);
    add(ClosedFormEstimatesNav, NavGroupItem, QStringLiteral("Closed Form Estimates"), AnalysisNav,
        nullptr);
    output->addSeparator();
    add(ClosedFormReportNav, NavReportItem, QStringLiteral("Closed Form Parameter Report"),
        ClosedFormEstimatesNav, output);
    add(ClosedFormCumReportNav, NavReportItem,
        QStringLiteral("Cumulative Closed Form Survival Report"), ClosedFormEstimatesNav, output);
    add(ModeledEstimatesNav, NavGroupItem, QStringLiteral("Modeled Survival Estimates"),
        AnalysisNav, nullptr);
    add(ModelingProcessNav, NavGroupItem, QStringLiteral("Modeling Process"), ModeledEstimatesNav,
        nullptr);
    analysis->addSeparator();
    add(EquateParamsNav, NavCommandItem, QStringLiteral("Equate Parameters Across Releases"),
        ModelingProcessNav, analysis);
    add(ConstrainParamsNav, NavCommandItem, QStringLiteral("Constrain Parameters"),
        ModelingProcessNav, analysis);
    analysis->addSeparator();
    add(ComputeNav, NavCommandItem, QStringLiteral("Compute"), ModelingProcessNav, analysis);
    add(FullVarianceNav, NavCommandItem, QStringLiteral("Estimate Full Variance"),
        ModeledEstimatesNav, analysis);
    add(ModeledReportsNav, NavGroupItem, QStringLiteral("Reports"), ModeledEstimatesNav, nullptr);
    output->addSeparator();
    add(ModeledReportNav, NavReportItem, QStringLiteral("Parameter Report"), ModeledReportsNav,
        output);
    add(ModeledCumReportNav, NavReportItem, QStringLiteral("Cumulative Survival Report"),
        ModeledReportsNav, output);
    add(MultiRunModeNav, NavSectionItem, tr("Multi-Run Mode"), -1, nullptr);
    add(ConfigureAndRunNav, NavCommandItem, QStringLiteral("Configure and Run"), MultiRunModeNav,
        nullptr);
    output->addSeparator();
    QMenu* diagnostics = addSubMenu(OutputMenu, DiagnosticsMenu, tr("Diagnostics"));
    add(CjsCovarReportNav, NavReportItem, QStringLiteral("CJS Covariance Report"),
        CaptHistReportsNav, diagnostics);
    add(ModeledCovarReportNav, NavReportItem, QStringLiteral("Survival Covariance Report"),
        ModeledReportsNav, diagnostics);
    navView()->expandAll();
}

void SorelWindow::updateNav()
{
    SorelSettings* settings = SorelSettings::instance();
    const int d = currentDataset();
    sorel::NavState state;
    state.hasDataset = d != -1;
    state.tagLifeDatasets = sorel::cachedTagLifeDatasetCount();
    state.correctionsDisabled = settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool();
    state.single = design_ == sorel::SingleReleaseStudy;
    state.oneRelease = state.single && GroupsReleasesController().designReleaseIds(d).size() == 1;
    state.curvesAssigned = tagLifeCurvesAssigned();
    state.estimatesExist = TagLifeDatasetsController().estimatesExist();
    state.correctionComplete = dataMgr_->correctionComplete();
    if (!sorel::estimationReady(state))
        settings->setValue(sorel::IsEstimateActiveKey, false);
    state.estimateActive = settings->value(sorel::IsEstimateActiveKey).toBool();
    state.severalBins = BinsController().hasSeveralBinsPerRelease(d);
    state.attributes = !DatasetAttributesController().attributes(d).isEmpty();

    setPrintActionsEnabled(false);
    const QSet<int> enabled = sorel::enabledNavItems(state);
    for (int id : sorel::ruledNavItems())
        setNavItemEnabled(static_cast<NavId>(id), enabled.contains(id));
    // The active sub-window does not change here, so nothing else would enable them again.
    updatePrintActions();
    zor::ZorMainWindow::updateNav();
}

void SorelWindow::setActionsEnabled(bool on)
{
    for (MenuId id : {EditMenu, SetupMenu, AnalysisMenu, OutputMenu})
        if (QMenu* m = menu(id))
            m->setEnabled(on);
    for (NavId id : {CjsReportNav,
                     CjsCumReportNav,
                     CjsCovarReportNav,
                     CaptHistReportNav,
                     ClosedFormReportNav,
                     ModeledReportNav,
                     ModeledCovarReportNav,
                     ClosedFormCumReportNav,
                     ModeledCumReportNav,
                     ViewTagCorrectionNav,
                     LoadCaptureHistoryNav,
                     LoadAttributeGroupNav,
                     SelectAttributeGroupNav,
                     LoadTagLifeNav,
                     ComputeNav,
                     ConstrainParamsNav,
                     DefineReleaseGroupsNav,
                     FitTagLifeNav,
                     MapTagLifeNav,
                     CalcTagCorrectionNav,
                     ViewMixingNav,
                     EquateParamsNav,
                     FullVarianceNav,
                     SelectSitesNav,
                     ConfigureAndRunNav})
        setNavItemEnabled(id, on);
    setPrintActionsEnabled(false);
    updatePrintActions();
    if (on) {
        updateNav();
        navView()->expandAll();
    } else {
        zor::ZorMainWindow::updateNav();
    }
}

void SorelWindow::setBusy(bool busy)
{
    setActionsEnabled(!busy);
    setSubWindowsEnabled(!busy);
}

void SorelWindow::onNavItemDoubleClicked(int id)
{
    if (navReportMap_.contains(id)) {
        openReport(navReportMap_.value(id));
        return;
    }
    if (const auto found = navWindowMap_.constFind(id); found != navWindowMap_.cend()) {
        const zor::SubWindowKey w = found.value();
        if (!subWindow(w))
            createWindow(w);
        updateWidget(w);
        if (subWindow(w))
            showSubWindow(w);
        setPrintActionsEnabled(offersPrinting(w));
        return;
    }
    switch (id) {
    case LoadCaptureHistoryNav:
        loadDataFile(sorel::CaptureHistoryLoadRun);
        break;
    case LoadAttributeGroupNav:
        loadDataFile(sorel::AttributeGroupLoadRun);
        break;
    case LoadTagLifeNav:
        loadDataFile(sorel::TagLifeLoadRun);
        break;
    case CalcTagCorrectionNav:
        calculateTagCorrectionTable();
        break;
    case ComputeNav:
        estimate();
        break;
    case FullVarianceNav:
        estimateFullVariance();
        break;
    case ConfigureAndRunNav:
        showMultiRunWizard();
        break;
    default:
        break;
    }
}

void SorelWindow::onNavContextMenuRequested(const QPoint& pos)
{
    const QModelIndex index = navView()->indexAt(pos);
    if (!index.isValid())
        return;
    auto* item = static_cast<zor::NavPanelItem*>(index.internalPointer());
    if (!tagLifeItems_.contains(item))
        return;
    const int tagLifeId = item->data().toInt();
    QMenu popup(this);
    QAction* remove = popup.addAction(QStringLiteral("delete"));
    if (zor::prompter().popupMenu(&popup, navView()->viewport()->mapToGlobal(pos)) == remove)
        onDeleteTagLifeData(tagLifeId);
}
