// Sub-windows and what hangs on them: the panels (built in PanelWindows.h) and their models
// (reloaded in ModelReload.h), enabling around runs, geometry, and the curve check.
#include "app/window/SorelWindow.h"

#include "app/window/ModelReload.h"
#include "app/window/PanelWindows.h"
#include "app/window/RunController.h"

#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/queries/BinsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QMdiSubWindow>

// Manages the sub-windows by key and the models by kind, leaving the building, refreshing and
// reloading to free functions. setSubWindowsEnabled and updateWidgets walk the application ids
// from 0 to LastWindowId and pass over those without a widget, so neither creates a panel.
// closeReport may be put off by the run control, in which case it starts again from the top later.
void SorelWindow::setSubWindowsEnabled(bool enabled)
{
    for (int id = 0; id <= LastWindowId; ++id)
        if (QWidget* widget = subWindowWidget(zor::SubWindowKey::application(id)))
            widget->setEnabled(enabled);
}

void SorelWindow::restoreWindowGeometry()
{
    // An empty byte array makes restoreGeometry return false and leaves the window as it is.
    restoreGeometry(SorelSettings::instance()->value(sorel::GeomMainWindowKey).toByteArray());
}

void SorelWindow::saveSubWindowGeometry()
{
    SorelSettings* settings = SorelSettings::instance();
    for (auto it = geometryMap_.cbegin(); it != geometryMap_.cend(); ++it) {
        QMdiSubWindow* sub = subWindow(it.key());
        // A sub-window that does not exist is skipped, so the geometry stored for it earlier is
        // kept.
        if (!sub)
            continue;
        // Brought back to normal first, so that the geometry saved is not that of a maximized
        // window.
        if (sub->isMaximized())
            sub->showNormal();
        settings->setValue(it.value(), sub->saveGeometry());
    }
}

void SorelWindow::closeReport(int reportKind)
{
    // A report being generated must not be deleted under its runner.
    if (runControl_->defer(sorel::RunAction::CloseReport,
                           [this, reportKind] { closeReport(reportKind); }))
        return;
    zor::ZorMainWindow::closeReport(reportKind);
    // Once the kind is forgotten, createSelectedOutputs makes a new report for it instead of
    // finding the closed one.
    sorel::ReportRegistry::remove(reportKind, sorel::OnRemove::Forget);
}

bool SorelWindow::tagLifeCurvesAssigned() const
{
    SorelSettings* settings = SorelSettings::instance();
    const int d = currentDataset();
    const QVariantMap curves = settings->value(sorel::TagLifeCurveKey).toMap();
    for (int id : BinsController().tagLifeDatasetIds(d)) {
        // The map is keyed by the id as text. Only an entry that says NoCurve fails the check:
        // with datasets 3 and 5, {"5": NoCurve} gives false, while a map without either key gives
        // true, as does a dataset whose bins name no tag-life data.
        const auto it = curves.constFind(QString::number(id));
        if (it != curves.constEnd() && it.value().toInt() == sorel::NoCurve)
            return false;
    }
    return true;
}

void SorelWindow::createWindow(zor::SubWindowKey id)
{
    sorel::createPanelWindow(*this, id);
}

void SorelWindow::updateWidget(zor::SubWindowKey id)
{
    sorel::refreshPanelWindow(*this, id);
}

void SorelWindow::updateWidgets()
{
    for (int n = 0; n <= LastWindowId; ++n) {
        const auto id = zor::SubWindowKey::application(n);
        if (subWindowWidget(id))
            updateWidget(id);
    }
}

void SorelWindow::updateDataModel(int modelKind)
{
    // currentDataset gives -1 when the stored id names no existing dataset, so reloadModel has to
    // cope with that value.
    sorel::reloadModel(modelKind, currentDataset(), dataMgr_);
}

void SorelWindow::updateDataModels()
{
    // Relies on the model kinds being numbered from 0 without gaps and on
    // TagLifeGroupMappingModelKind being the last; a kind numbered above it would not be reloaded
    // here.
    for (int kind = 0; kind <= sorel::TagLifeGroupMappingModelKind; ++kind)
        updateDataModel(kind);
}

void SorelWindow::resetDataModelSettings()
{
    sorel::resetConstraintSettings();
}

void SorelWindow::showReleaseSiteWizard()
{
    // The roles are stored only when the wizard returns true; otherwise nothing is written here.
    if (sorel::runReleaseSiteWizard(*this))
        storeReleaseRoles();
}

void SorelWindow::showSettingsWidget()
{
    // Called even if the sub-window exists, unlike in onNavItemDoubleClicked, so createPanelWindow
    // must accept a repeated key; showReportGeneratorDialog depends on the same.
    createWindow(SettingsWindow);
    showSubWindow(SettingsWindow);
}

void SorelWindow::showReportGeneratorDialog()
{
    createWindow(ReportGeneratorWindow);
    showSubWindow(ReportGeneratorWindow);
}
