#include "app/window/PanelWindows.h"

#include "app/window/SorelWindow.h"
#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/jobs/DataMgr.h"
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
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMdiSubWindow>
#include <QPushButton>

namespace sorel {

namespace {

template <class Model> Model* model(int kind, bool create = true)
{
    return ModelRegistry::get<Model>(kind, create);
}

template <class Plot> Plot* plot(SorelWindow& window, int kind)
{
    Plot* found = dynamic_cast<Plot*>(PlotRegistry::get(kind, true));
    window.setWindowData(kind, found);
    return found;
}

int currentDatasetSetting()
{
    return SorelSettings::instance()->value(CurrentDatsetKey).toInt();
}

const Estimates* cjsEstimates(const DataMgr* dataMgr)
{
    return dataMgr ? dataMgr->cjsEstimates() : nullptr;
}

// The pairs stored in the study database, checked in the release-role model.
void checkStoredPairs(ReleaseSiteMappingModel* mapping)
{
    mapping->setSelectedPairs(GroupsReleasesController().groupReleasePairs());
}

// The panel of the id before it is wrapped; null for an id without one or a model missing.
QWidget* buildPanel(SorelWindow& window, int id)
{
    switch (id) {
    case SorelWindow::AttributeSelectionWindow: {
        auto* groups = model<AttributeGroupSelectionTableModel>(AttributeGroupSelectionModelKind);
        auto* attributes = model<AttributesController>(AttributesModelKind);
        if (!groups || !attributes)
            return nullptr;
        window.updateDataModel(AttributeGroupSelectionModelKind);
        window.updateDataModel(AttributesModelKind);
        return new AttributeGroupSelectionWidget(groups, attributes);
    }
    case SorelWindow::ConstrainParamsWindow: {
        auto* survival = model<ConstrainTableModel>(ConstrainSurvivalModelKind);
        auto* capture = model<ConstrainTableModel>(ConstrainCaptureModelKind);
        return survival && capture ? new ConstrainParamsWidget(survival, capture) : nullptr;
    }
    case SorelWindow::CommonParamsWindow: {
        auto* common = model<CommonParamTableModel>(CommonParamModelKind);
        return common ? new CommonParametersWidget(common) : nullptr;
    }
    case SorelWindow::MixingWindow: {
        auto* mixing = plot<MixingPlot>(window, MixingPlotKind);
        return mixing ? createMixingWidget(mixing) : nullptr;
    }
    case SorelWindow::ReleaseSiteMappingWindow: {
        auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
        if (!mapping)
            return nullptr;
        window.updateDataModel(ReleaseSiteMappingModelKind);
        checkStoredPairs(mapping);
        return new ReleaseSiteMappingWidget(mapping);
    }
    case SorelWindow::ReleaseSiteWizardWindow: {
        auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
        return mapping ? new ReleaseSiteMappingWizard(mapping) : nullptr;
    }
    case SorelWindow::ReportGeneratorWindow: {
        auto* outputs = model<OutputSelectionModel>(OutputSelectionSingleModelKind);
        return outputs ? new ReportSelectionWidget(outputs) : nullptr;
    }
    case SorelWindow::SettingsWindow:
        return new SorelSettingsWidget();
    case SorelWindow::SitesWindow: {
        auto* sites = model<SiteSelectionTableModel>(SiteSelectionModelKind);
        return sites ? new SiteWidget(sites) : nullptr;
    }
    case SorelWindow::TagLifeWindow: {
        auto* data = plot<TagLifeDataPlot>(window, TagLifeDataPlotKind);
        auto* bySite = plot<TagLifeDetsPlot>(window, TagLifeByDetPlotKind);
        auto* byRelease = plot<TagLifeRelsPlot>(window, TagLifeByRelPlotKind);
        auto* curves = model<TagLifeWidgetModel>(TagLifeWidgetModelKind);
        if (!data || !bySite || !byRelease || !curves)
            return nullptr;
        return new TagLifeWidget(curves, data, bySite, byRelease);
    }
    case SorelWindow::TagLifeMappingWindow: {
        auto* mapping = model<TagLifeGroupMappingModel>(TagLifeGroupMappingModelKind);
        return mapping ? new TagLifeGroupMappingWidget(mapping) : nullptr;
    }
    default:
        return nullptr;
    }
}

// The panel's own signals to the window's slots, and its Done button to the sub-window.
void connectPanel(SorelWindow& window, int id, QWidget* panel, QMdiSubWindow* sub)
{
    QAbstractButton* done = nullptr;
    if (auto* subWidget = dynamic_cast<zor::ZorSubWidget*>(panel))
        done = subWidget->doneButton();
    switch (id) {
    case SorelWindow::AttributeSelectionWindow:
        QObject::connect(static_cast<AttributeGroupSelectionWidget*>(panel),
                         &AttributeGroupSelectionWidget::selectionChanged, &window,
                         &SorelWindow::onAttributeGroupsSelectionChanged);
        break;
    case SorelWindow::ReleaseSiteMappingWindow:
        QObject::connect(static_cast<ReleaseSiteMappingWidget*>(panel),
                         &ReleaseSiteMappingWidget::releaseMappingChanged, &window,
                         &SorelWindow::onReleaseMappingChanged);
        break;
    case SorelWindow::ReleaseSiteWizardWindow:
        return;
    case SorelWindow::ReportGeneratorWindow: {
        auto* generator = static_cast<ReportSelectionWidget*>(panel);
        done = generator->doneButton();
        QObject::connect(generator, &ReportSelectionWidget::exportRequested, &window,
                         &SorelWindow::onExportRequested);
        break;
    }
    case SorelWindow::SettingsWindow: {
        auto* settings = static_cast<SorelSettingsWidget*>(panel);
        done = settings->doneButton_;
        QObject::connect(settings, &SorelSettingsWidget::precisionChanged, &window,
                         &SorelWindow::onPrecisionChanged);
        QObject::connect(settings, &SorelSettingsWidget::tagLifeDisabledChanged, &window,
                         &SorelWindow::onTagLifeDisabledChanged);
        break;
    }
    case SorelWindow::SitesWindow:
        QObject::connect(static_cast<SiteWidget*>(panel), &SiteWidget::activeSitesChanged, &window,
                         &SorelWindow::onActiveSitesChanged);
        break;
    case SorelWindow::TagLifeWindow:
        QObject::connect(static_cast<TagLifeWidget*>(panel), &TagLifeWidget::curveSelected, &window,
                         &SorelWindow::onTagLifeCurveChanged);
        break;
    case SorelWindow::TagLifeMappingWindow:
        QObject::connect(static_cast<TagLifeGroupMappingWidget*>(panel),
                         &TagLifeGroupMappingWidget::tagLifeGroupMappingChanged, &window,
                         &SorelWindow::onTagLifeGroupMappingChanged);
        break;
    default:
        break;
    }
    if (done)
        QObject::connect(done, &QAbstractButton::clicked, sub, &QWidget::close);
}

} // namespace

void createPanelWindow(SorelWindow& window, int id)
{
    if (window.subWindow(id))
        return;
    QWidget* panel = buildPanel(window, id);
    if (!panel)
        return;
    QMdiSubWindow* sub = window.createSubWindow(id, panel);
    connectPanel(window, id, panel, sub);
    sub->setWindowIcon(QIcon(QStringLiteral(":/images/sorel.png")));
}

void refreshPanelWindow(SorelWindow& window, int id)
{
    const int dataset = currentDatasetSetting();
    QWidget* panel = window.subWindowWidget(id);
    if (!panel)
        return;
    switch (id) {
    case SorelWindow::AttributeSelectionWindow:
        window.updateDataModel(AttributesModelKind);
        window.updateDataModel(AttributeGroupSelectionModelKind);
        if (auto* attributes = qobject_cast<AttributeGroupSelectionWidget*>(panel))
            attributes->updateWidget();
        break;
    case SorelWindow::ConstrainParamsWindow:
        if (auto* survival = model<ConstrainTableModel>(ConstrainSurvivalModelKind, false)) {
            survival->setDatasetId(dataset);
            survival->setEstimates(cjsEstimates(window.dataMgr()));
        }
        window.updateDataModel(ConstrainCaptureModelKind);
        break;
    case SorelWindow::CommonParamsWindow:
        window.updateDataModel(CommonParamModelKind);
        break;
    case SorelWindow::MixingWindow:
        if (auto* mixing = dynamic_cast<zor::ZorSubWidget*>(panel))
            mixing->loadDataset(dataset);
        break;
    case SorelWindow::ReleaseSiteMappingWindow:
        if (auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind, false))
            mapping->setDatasetId(dataset);
        break;
    case SorelWindow::SitesWindow:
        if (auto* sites = model<SiteSelectionTableModel>(SiteSelectionModelKind, false))
            sites->setDatasetId(dataset);
        break;
    case SorelWindow::TagLifeWindow:
        if (auto* tagLife = qobject_cast<TagLifeWidget*>(panel)) {
            tagLife->setDatasetId(dataset);
            tagLife->updateWidget(true);
        }
        break;
    case SorelWindow::TagLifeMappingWindow:
        if (auto* mapping = model<TagLifeGroupMappingModel>(TagLifeGroupMappingModelKind, false))
            mapping->setDatasetId(dataset);
        break;
    default:
        break;
    }
}

void reloadModel(int kind, const DataMgr* dataMgr)
{
    QAbstractItemModel* cached = ModelRegistry::get(kind, false);
    if (!cached)
        return;
    SorelSettings* settings = SorelSettings::instance();
    const int dataset = settings->value(CurrentDatsetKey).toInt();
    switch (kind) {
    case AttributesModelKind:
        if (auto* attributes = qobject_cast<AttributesController*>(cached))
            attributes->setDatasetId(dataset);
        break;
    case AttributeGroupSelectionModelKind:
    case MultiRunAttributeGroupSelectionModelKind:
        if (auto* groups = qobject_cast<AttributeGroupSelectionTableModel*>(cached)) {
            groups->setDatasetId(dataset);
            groups->setAttributeId(settings->value(SelectedAttributeKey).toInt());
        }
        break;
    case CommonParamModelKind:
        if (auto* common = qobject_cast<CommonParamTableModel*>(cached))
            common->setDatasetId(dataset);
        break;
    case ConstrainCaptureModelKind:
    case ConstrainSurvivalModelKind:
        if (auto* constraints = qobject_cast<ConstrainTableModel*>(cached)) {
            constraints->setDatasetId(dataset);
            constraints->setEstimates(cjsEstimates(dataMgr));
        }
        break;
    case ReleaseSiteMappingModelKind:
        if (auto* mapping = qobject_cast<ReleaseSiteMappingModel*>(cached))
            mapping->setDatasetId(dataset);
        break;
    case SiteSelectionModelKind:
        if (auto* sites = qobject_cast<SiteSelectionTableModel*>(cached))
            sites->setDatasetId(dataset);
        break;
    case TagLifeGroupMappingModelKind:
        if (auto* mapping = qobject_cast<TagLifeGroupMappingModel*>(cached))
            mapping->setDatasetId(dataset);
        break;
    default:
        break;
    }
}

void resetConstraintSettings()
{
    for (int kind : {ConstrainCaptureModelKind, ConstrainSurvivalModelKind}) {
        auto* constraints = model<ConstrainTableModel>(kind, false);
        if (!constraints)
            continue;
        SorelSettings::instance()->remove(constraints->settingsKey());
        constraints->syncWithSettings();
    }
}

bool runReleaseSiteWizard(SorelWindow& window)
{
    auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
    if (!mapping)
        return false;
    window.updateDataModel(ReleaseSiteMappingModelKind);
    ReleaseSiteMappingWizard wizard(mapping);
    checkStoredPairs(mapping);
    return zor::prompter().exec(&wizard) == QDialog::Accepted;
}

} // namespace sorel
