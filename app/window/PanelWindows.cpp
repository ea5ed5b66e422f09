/*
 * Builds, wires and refreshes the panel sub-windows from one table, with an entry of three
 * function pointers per window id. createPanelWindow looks up the entry, lets it build the panel,
 * has the window wrap it, and then connects its signals and its Done button. refreshPanelWindow
 * looks up the same entry and passes it the registered panel and the current dataset. Models and
 * plots come from registries by kind, so a panel and the code that reloads its model reach the
 * same object. The release-role wizard can also run outside the table as a modal dialog.
 */
#include "app/window/PanelWindows.h"

#include "app/window/SorelWindow.h"
#include "framework/mainwindow/Prompter.h"
#include "framework/mainwindow/ZorSubWidget.h"
#include "panels/mixing/ReleaseMixingWidgets.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/CommonParamTableModel.h"
#include "panels/models/ConstrainTableModel.h"
#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/plots/MixingPlot.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/settings/SorelSettingsWidget.h"
#include "panels/setup/AttributeGroupSelectionWidget.h"
#include "panels/setup/CommonParametersWidget.h"
#include "panels/setup/ConstrainParamsWidget.h"
#include "panels/setup/ReleaseSiteMappingWidget.h"
#include "panels/setup/SiteWidget.h"
#include "panels/setup/TagLifeGroupMappingWidget.h"
#include "panels/taglife/TagLifeWidget.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "panels/wizard/ReleaseSiteMappingWizard.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/output/ReportSelectionWidget.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/settings/SorelSettings.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPushButton>

namespace sorel {

namespace {

template <class Model> Model* model(int kind)
{
    // Creates the model on first use. The result can still be null, which is why the build
    // functions test it before they construct a panel.
    return ModelRegistry::get<Model>(kind, IfMissing::Create);
}

template <class Plot> Plot* plot(SorelWindow& window, int kind)
{
    // The cast gives null both for a missing plot and for one of another type. The window is given
    // the result either way, so it must accept null for the kind.
    Plot* found = dynamic_cast<Plot*>(PlotRegistry::get(kind, IfMissing::Create));
    window.setWindowData(kind, found);
    return found;
}

// The pairs stored in the study database, checked in the release-role model.
void checkStoredPairs(ReleaseSiteMappingModel* mapping)
{
    mapping->setSelectedPairs(GroupsReleasesController().groupReleasePairs());
}

// Panels without signals of their own: only the Done button of the sub-widget base, null for
// other widgets.
QAbstractButton* subWidgetDone(SorelWindow&, QWidget* panel)
{
    auto* subWidget = dynamic_cast<zor::ZorSubWidget*>(panel);
    return subWidget ? subWidget->doneButton() : nullptr;
}

// Takes the panel class out of the type of a signal, so that wiredTo needs no separate class
// argument: &SiteWidget::activeSitesChanged gives SiteWidget. For an inherited signal it would be
// the class that declares it. The primary template has no body, so anything but a void member
// function fails to compile.
template <class Signal> struct SignalOf;
template <class Panel, class... Args> struct SignalOf<void (Panel::*)(Args...)> {
    using PanelType = Panel;
};

// A panel whose signal reaches the window's slot, with the Done button of the sub-widget base.
template <auto signal, auto slot> QAbstractButton* wiredTo(SorelWindow& window, QWidget* panel)
{
    using Panel = typename SignalOf<decltype(signal)>::PanelType;
    // The cast is unchecked. It holds because createPanelWindow passes the panel that the same
    // entry has just built, so the signal in an entry must belong to the class its build function
    // returns.
    QObject::connect(static_cast<Panel*>(panel), signal, &window, slot);
    return subWidgetDone(window, panel);
}

// A panel that is not wired to the window and has no Done button.
QAbstractButton* noConnections(SorelWindow&, QWidget*)
{
    return nullptr;
}

// A refresh that only reloads the models of the kinds, in order.
template <int... Kinds> void reloadModels(SorelWindow& window, QWidget*, int)
{
    (window.updateDataModel(Kinds), ...);
}

// One panel sub-window: how its panel is built before it is wrapped (null when a model is
// missing), how the panel's signals reach the window's slots (returning the Done button that
// closes the sub-window, null for none), and how it is brought up to date with the current
// dataset (null when nothing is refreshed).
struct PanelEntry {
    SorelWindow::WindowId id;
    QWidget* (*build)(SorelWindow& window);
    // Called without a null test, so a panel with nothing to wire uses noConnections. The refresh
    // pointer is tested and may be null.
    QAbstractButton* (*connect)(SorelWindow& window, QWidget* panel);
    void (*refresh)(SorelWindow& window, QWidget* panel, int dataset);
};

// Searched from the top with the first match winning, so a second entry for an id would have no
// effect. The lambdas become plain function pointers and so cannot capture: whatever they need has
// to come through their arguments or the registries.
const PanelEntry panels[] = {
    {SorelWindow::AttributeSelectionWindow,
     [](SorelWindow& window) -> QWidget* {
         auto* groups = model<AttributeGroupSelectionTableModel>(AttributeGroupSelectionModelKind);
         auto* attributes = model<AttributesController>(AttributesModelKind);
         // Both models are tested before either is reloaded, so a failed build leaves the two as
         // they were and no widget is created.
         if (!groups || !attributes)
             return nullptr;
         window.updateDataModel(AttributeGroupSelectionModelKind);
         window.updateDataModel(AttributesModelKind);
         return new AttributeGroupSelectionWidget(groups, attributes);
     },
     wiredTo<&AttributeGroupSelectionWidget::selectionChanged,
             &SorelWindow::onAttributeGroupsSelectionChanged>,
     [](SorelWindow& window, QWidget* panel, int) {
         // The models are reloaded before the widget, so that updateWidget runs when both already
         // hold the current dataset's data.
         window.updateDataModel(AttributesModelKind);
         window.updateDataModel(AttributeGroupSelectionModelKind);
         if (auto* attributes = qobject_cast<AttributeGroupSelectionWidget*>(panel))
             attributes->updateWidget();
     }},
    {SorelWindow::ConstrainParamsWindow,
     [](SorelWindow&) -> QWidget* {
         auto* survival = model<ConstrainTableModel>(ConstrainSurvivalModelKind);
         auto* capture = model<ConstrainTableModel>(ConstrainCaptureModelKind);
         // One missing model is enough to give up the panel, since the widget takes the survival
         // and the capture model together.
         return survival && capture ? new ConstrainParamsWidget(survival, capture) : nullptr;
     },
     wiredTo<&ConstrainParamsWidget::constraintsChanged, &SorelWindow::onFitSetUpChanged>,
     reloadModels<ConstrainSurvivalModelKind, ConstrainCaptureModelKind>},
    {SorelWindow::CommonParamsWindow,
     [](SorelWindow&) -> QWidget* {
         auto* common = model<CommonParamTableModel>(CommonParamModelKind);
         return common ? new CommonParametersWidget(common) : nullptr;
     },
     wiredTo<&CommonParametersWidget::commonParametersChanged, &SorelWindow::onFitSetUpChanged>,
     reloadModels<CommonParamModelKind>},
    {SorelWindow::MixingWindow,
     [](SorelWindow& window) -> QWidget* {
         auto* mixing = plot<MixingPlot>(window, MixingPlotKind);
         return mixing ? createMixingWidget(mixing) : nullptr;
     },
     subWidgetDone,
     [](SorelWindow&, QWidget* panel, int dataset) {
         // No model sits in between here: the panel is handed the dataset id and loads it itself.
         // A widget of another type is skipped.
         if (auto* mixing = dynamic_cast<zor::ZorSubWidget*>(panel))
             mixing->loadDataset(dataset);
     }},
    {SorelWindow::ReleaseSiteMappingWindow,
     [](SorelWindow& window) -> QWidget* {
         auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
         if (!mapping)
             return nullptr;
         // The order matters: the model is reloaded first, the stored pairs are then checked in
         // the reloaded model, and the widget is built on the result.
         window.updateDataModel(ReleaseSiteMappingModelKind);
         checkStoredPairs(mapping);
         return new ReleaseSiteMappingWidget(mapping);
     },
     wiredTo<&ReleaseSiteMappingWidget::releaseMappingChanged,
             &SorelWindow::onReleaseMappingChanged>,
     reloadModels<ReleaseSiteMappingModelKind>},
    {SorelWindow::ReleaseSiteWizardWindow,
     [](SorelWindow&) -> QWidget* {
         auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
         // This entry neither reloads the model nor checks the stored pairs. It shows the model as
         // it stands, and a refresh of this id does nothing. runReleaseSiteWizard does both steps
         // itself.
         return mapping ? new ReleaseSiteMappingWizard(mapping) : nullptr;
     },
     noConnections, nullptr},
    {SorelWindow::ReportGeneratorWindow,
     [](SorelWindow&) -> QWidget* {
         auto* outputs = model<OutputSelectionModel>(OutputSelectionSingleModelKind);
         return outputs ? new ReportSelectionWidget(outputs) : nullptr;
     },
     [](SorelWindow& window, QWidget* panel) -> QAbstractButton* {
         // The Done button is taken straight from the panel's own class, without the run-time cast
         // to ZorSubWidget that wiredTo goes through.
         auto* generator = static_cast<ReportSelectionWidget*>(panel);
         QObject::connect(generator, &ReportSelectionWidget::exportRequested, &window,
                          &SorelWindow::onExportRequested);
         return generator->doneButton();
     },
     nullptr},
    {SorelWindow::SettingsWindow,
     [](SorelWindow&) -> QWidget* { return new SorelSettingsWidget(); },
     [](SorelWindow& window, QWidget* panel) -> QAbstractButton* {
         // Two signals go to the window, while wiredTo takes one, so the connections are written
         // out here.
         auto* settings = static_cast<SorelSettingsWidget*>(panel);
         QObject::connect(settings, &SorelSettingsWidget::precisionChanged, &window,
                          &SorelWindow::onPrecisionChanged);
         QObject::connect(settings, &SorelSettingsWidget::tagLifeDisabledChanged, &window,
                          &SorelWindow::onTagLifeDisabledChanged);
         return settings->doneButton_;
     },
     nullptr},
    {SorelWindow::SitesWindow,
     [](SorelWindow&) -> QWidget* {
         auto* sites = model<SiteSelectionTableModel>(SiteSelectionModelKind);
         return sites ? new SiteWidget(sites) : nullptr;
     },
     wiredTo<&SiteWidget::activeSitesChanged, &SorelWindow::onActiveSitesChanged>,
     reloadModels<SiteSelectionModelKind>},
    {SorelWindow::TagLifeWindow,
     [](SorelWindow& window) -> QWidget* {
         // Each plot call also hands its plot to the window under its kind, and this happens
         // before the test below. When one of the four parts is missing, the window therefore
         // still holds the plots that were found.
         auto* data = plot<TagLifeDataPlot>(window, TagLifeDataPlotKind);
         auto* bySite = plot<TagLifeDetsPlot>(window, TagLifeByDetPlotKind);
         auto* byRelease = plot<TagLifeRelsPlot>(window, TagLifeByRelPlotKind);
         auto* curves = model<TagLifeWidgetModel>(TagLifeWidgetModelKind);
         if (!data || !bySite || !byRelease || !curves)
             return nullptr;
         return new TagLifeWidget(curves, data, bySite, byRelease);
     },
     wiredTo<&TagLifeWidget::curveSelected, &SorelWindow::onTagLifeCurveChanged>,
     [](SorelWindow&, QWidget* panel, int dataset) {
         if (auto* tagLife = qobject_cast<TagLifeWidget*>(panel)) {
             // The id is set before the update, so that the update works on the new dataset and
             // not on the one shown before.
             tagLife->setDatasetId(dataset);
             tagLife->updateWidget(true);
         }
     }},
    {SorelWindow::TagLifeMappingWindow,
     [](SorelWindow&) -> QWidget* {
         auto* mapping = model<TagLifeGroupMappingModel>(TagLifeGroupMappingModelKind);
         return mapping ? new TagLifeGroupMappingWidget(mapping) : nullptr;
     },
     wiredTo<&TagLifeGroupMappingWidget::tagLifeGroupMappingChanged,
             &SorelWindow::onTagLifeGroupMappingChanged>,
     reloadModels<TagLifeGroupMappingModelKind>},
};

const PanelEntry* panelEntry(zor::SubWindowKey id)
{
    // A linear search is enough for a table of this size. Null means the id has no panel, which
    // both callers treat as nothing to do.
    for (const PanelEntry& entry : panels)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

void createPanelWindow(SorelWindow& window, zor::SubWindowKey id)
{
    // Leaves before the build function runs, as a second pass would make and wire another panel
    // for an id that already has one.
    if (window.subWindow(id))
        return;
    const PanelEntry* entry = panelEntry(id);
    QWidget* panel = entry ? entry->build(window) : nullptr;
    if (!panel)
        return;
    // The panel is wrapped before it is connected, because the Done button needs the sub-window to
    // close. With the sub-window as the receiver, Qt drops that connection when the sub-window is
    // destroyed.
    QMdiSubWindow* sub = window.createSubWindow(id, panel);
    if (QAbstractButton* done = entry->connect(window, panel))
        QObject::connect(done, &QAbstractButton::clicked, sub, &QWidget::close);
    sub->setWindowIcon(QIcon(QStringLiteral(":/images/sorel.png")));
}

void refreshPanelWindow(SorelWindow& window, zor::SubWindowKey id)
{
    const int dataset = window.currentDataset();
    QWidget* panel = window.subWindowWidget(id);
    if (!panel)
        return;
    // A registered widget need not have an entry, since report windows are registered without one.
    // Both the entry and its refresh function are therefore tested.
    const PanelEntry* entry = panelEntry(id);
    if (entry && entry->refresh)
        entry->refresh(window, panel, dataset);
}

bool runReleaseSiteWizard(SorelWindow& window)
{
    auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
    if (!mapping)
        return false;
    // Reloads first, so that the stored pairs are checked in the model's current content and not
    // in what an earlier dataset left there.
    window.updateDataModel(ReleaseSiteMappingModelKind);
    ReleaseSiteMappingWizard wizard(mapping);
    checkStoredPairs(mapping);
    // The wizard is a local and is gone on return. The checked pairs outlive it in the model,
    // where the caller finds them. A rejected dialog does not restore the model here, so the
    // caller must look at the result before storing anything.
    return zor::prompter().exec(&wizard) == QDialog::Accepted;
}

} // namespace sorel
