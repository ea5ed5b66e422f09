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
    auto add = [this](int id, int type, const QString& text, int parent, QMenu* m) {
        return addNavItem(id, type, text, parent < 0 ? nullptr : navItem(parent), m);
    };

    add(13, NavSectionItem, tr("Capture History Data"), -1, nullptr);
    add(23, NavWindowItem, QStringLiteral("Load Capture History Data"), 13, file);
    add(37, NavWindowItem, QStringLiteral("Define Release Groups"), 13, setup);
    add(26, NavWindowItem, QStringLiteral("View Mixing"), 13, setup);
    add(40, NavWindowItem, QStringLiteral("Select Downstream Sites"), 13, setup);
    add(4, NavGroupItem, QStringLiteral("Reports"), 13, nullptr);
    add(7, NavReportItem, QStringLiteral("Capture History Report"), 4, output);
    add(9, NavReportItem, QStringLiteral("CJS Report"), 4, output);
    add(10, NavReportItem, QStringLiteral("Cumulative CJS Report"), 4, output);
    add(2, NavGroupItem, tr("Attribute Grouping"), 13, nullptr);
    add(24, NavWindowItem, QStringLiteral("Load Attribute Group File"), 2, file);
    add(3, NavWindowItem, QStringLiteral("Select Attribute Group"), 2, setup);
    add(42, NavSectionItem, tr("Tag Life Data"), -1, nullptr);
    add(25, NavWindowItem, QStringLiteral("Load Tag Life Data"), 42, file);
    add(41, NavGroupItem, QStringLiteral("Assign Tag Life Curves "), 42, nullptr);
    setup->addSeparator();
    add(44, NavWindowItem, QStringLiteral("Fit Tag Life Curves"), 41, setup);
    add(43, NavWindowItem, QStringLiteral("Map Tag Life Data to Lots"), 41, setup);
    add(5, NavCommandItem, QStringLiteral("Calculate Tag Correction Table"), 42, analysis);
    output->addSeparator();
    add(12, NavWindowItem, QStringLiteral("View Tag Life Correction Table"), 42, output);
    add(0, NavSectionItem, analysis->title(), -1, nullptr);
    add(17, NavGroupItem, QStringLiteral("Closed Form Estimates"), 0, nullptr);
    output->addSeparator();
    add(35, NavReportItem, QStringLiteral("Closed Form Parameter Report"), 17, output);
    add(36, NavReportItem, QStringLiteral("Cumulative Closed Form Survival Report"), 17, output);
    add(16, NavGroupItem, QStringLiteral("Modeled Survival Estimates"), 0, nullptr);
    add(29, NavGroupItem, QStringLiteral("Modeling Process"), 16, nullptr);
    analysis->addSeparator();
    add(22, NavCommandItem, QStringLiteral("Equate Parameters Across Releases"), 29, analysis);
    add(11, NavCommandItem, QStringLiteral("Constrain Parameters"), 29, analysis);
    analysis->addSeparator();
    add(14, NavCommandItem, QStringLiteral("Compute"), 29, analysis);
    add(18, NavCommandItem, QStringLiteral("Estimate Full Variance"), 16, analysis);
    add(1, NavGroupItem, QStringLiteral("Reports"), 16, nullptr);
    output->addSeparator();
    add(33, NavReportItem, QStringLiteral("Parameter Report"), 1, output);
    add(34, NavReportItem, QStringLiteral("Cumulative Survival Report"), 1, output);
    add(30, NavSectionItem, tr("Multi-Run Mode"), -1, nullptr);
    add(15, NavCommandItem, QStringLiteral("Configure and Run"), 30, nullptr);
    output->addSeparator();
    QMenu* diagnostics = addSubMenu(OutputMenu, DiagnosticsMenu, tr("Diagnostics"));
    add(8, NavReportItem, QStringLiteral("CJS Covariance Report"), 4, diagnostics);
    add(28, NavReportItem, QStringLiteral("Survival Covariance Report"), 1, diagnostics);
    navView()->expandAll();
}

void SorelWindow::updateNav()
{
    SorelSettings* settings = SorelSettings::instance();
    const int d = settings->value(sorel::CurrentDatsetKey).toInt();
    sorel::NavState state;
    state.hasDataset = d != -1;
    state.tagLifeDatasets = sorel::cachedTagLifeDatasetCount();
    state.correctionsDisabled = settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool();
    state.single = design_ == sorel::SingleReleaseStudy;
    state.oneRelease = state.single && GroupsReleasesController().designReleaseIds(d).size() == 1;
    state.curvesAssigned = tagLifeCurvesAssigned();
    state.estimatesExist = TagLifeDatasetsController().estimatesExist();
    state.correctionComplete = dataMgr_ && dataMgr_->correctionComplete();
    if (!sorel::estimationReady(state))
        settings->setValue(sorel::IsEstimateActiveKey, false);
    state.estimateActive = settings->value(sorel::IsEstimateActiveKey).toBool();
    state.severalBins = BinsController().hasSeveralBinsPerRelease(d);
    state.attributes = !DatasetAttributesController().attributes(d).isEmpty();

    setPrintActionsEnabled(false);
    const QSet<int> enabled = sorel::enabledNavItems(state);
    for (int id : sorel::ruledNavItems())
        setNavItemEnabled(id, enabled.contains(id));
    zor::ZorMainWindow::updateNav();
}

void SorelWindow::setActionsEnabled(bool on)
{
    for (int id : {EditMenu, SetupMenu, AnalysisMenu, OutputMenu})
        if (QMenu* m = menu(id))
            m->setEnabled(on);
    for (int id : {9,  10, 8,  7,  35, 33, 28, 36, 34, 12, 23, 24, 3,
                   25, 14, 11, 37, 44, 43, 5,  26, 22, 18, 40, 15})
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

void SorelWindow::onNavItemDoubleClicked(int id)
{
    if (navReportMap_.contains(id)) {
        openReport(navReportMap_.value(id));
        return;
    }
    if (navWindowMap_.contains(id)) {
        const int w = navWindowMap_.value(id);
        if (!subWindow(w))
            createWindow(w);
        updateWidget(w);
        if (subWindow(w))
            showSubWindow(w);
        setPrintActionsEnabled(w == TagLifeWindow || w == MixingWindow || isReportWindow(w));
        return;
    }
    switch (id) {
    case LoadCaptureHistoryNav:
        loadDataFile(CaptureHistoryLoadRun);
        break;
    case LoadAttributeGroupNav:
        loadDataFile(AttributeGroupLoadRun);
        break;
    case LoadTagLifeNav:
        loadDataFile(TagLifeLoadRun);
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
