/*
 * Exercises the main window's handling of its sub-windows and docks: the id maps, the actions that
 * follow the active sub-window, and what passes between panels and stored settings. Tests open a
 * sub-window through a navigation item or a show call, look it up by key, and then check the
 * widget, the settings store or the output log. A closed panel is expected to stay alive and be
 * shown again, so several tests hold pointers across a close. Refused or skipped writes are
 * checked by reading the settings back.
 */
#include "ReportWindowTest.h"

#include "app/window/SorelWindow.h"
#include "panels/models/ConstrainTableModel.h"
#include "panels/settings/SorelSettingsWidget.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QAction>
#include <QDockWidget>
#include <QMdiSubWindow>
#include <QMenu>

using namespace sorel;

using SubWindowTest = ReportWindowTest;

// Both maps are compared whole, so an extra entry fails as surely as a missing or wrong one. A new
// sub-window with a stored geometry, or a new report kind, has to be added here too.
TEST_F(SubWindowTest, IdMapsGiveEveryStoredGeometryAndEveryReportWindow)
{
    const QMap<zor::SubWindowKey, int> geometry = {
        {windowKey(SorelWindow::AttributeSelectionWindow), GeomAttributeSelectionKey},
        {windowKey(SorelWindow::CaptHistReportWindow), GeomCapthistReportKey},
        {windowKey(SorelWindow::ClosedFormCumReportWindow), GeomCumCfParamsReportKey},
        {windowKey(SorelWindow::ClosedFormReportWindow), GeomCfParamReportKey},
        {windowKey(SorelWindow::CjsReportWindow), GeomCjsReportKey},
        {windowKey(SorelWindow::CjsCovarReportWindow), GeomCjsCovarReportKey},
        {windowKey(SorelWindow::CjsCumReportWindow), GeomCjsCumReportKey},
        {windowKey(SorelWindow::ConstrainParamsWindow), GeomContrainParamsReportKey},
        {windowKey(SorelWindow::CommonParamsWindow), GeomFixReleasesKey},
        {windowKey(SorelWindow::MixingWindow), GeomMixingKey},
        {windowKey(SorelWindow::ModeledCovarReportWindow), GeomModeledCovarReportKey},
        {windowKey(SorelWindow::ModeledCumReportWindow), GeomCumParamsKey},
        {windowKey(SorelWindow::ModeledReportWindow), GeomParamReportKey},
        {windowKey(SorelWindow::ReleaseSiteMappingWindow), GeomReleaseSiteMapperKey},
        {windowKey(SorelWindow::ReleaseSiteWizardWindow), GeomReleaseSiteWizardKey},
        {windowKey(SorelWindow::SitesWindow), GeomSitesKey},
        {windowKey(SorelWindow::TagLifeWindow), GeomTagLifeKey},
        {windowKey(SorelWindow::TagLifeMappingWindow), GeomTagLifeMapperKey},
        {windowKey(SorelWindow::TagLifeReportWindow), GeomTagLifeReportKey}};
    EXPECT_EQ(geometry, window->geometryMap());
    // The comparison above uses the same key names on both sides and would pass if the keys were
    // renumbered. These two lines pin the numbers themselves.
    EXPECT_EQ(11, GeomContrainParamsReportKey);
    EXPECT_EQ(74, GeomTagLifeKey);
    // This map runs the other way: from the kind of report to the window that shows it.
    const QMap<int, zor::SubWindowKey> reports = {
        {CaptHistReportKind, windowKey(SorelWindow::CaptHistReportWindow)},
        {ClosedFormReportKind, windowKey(SorelWindow::ClosedFormReportWindow)},
        {ClosedFormCumReportKind, windowKey(SorelWindow::ClosedFormCumReportWindow)},
        {CjsReportKind, windowKey(SorelWindow::CjsReportWindow)},
        {CjsCumReportKind, windowKey(SorelWindow::CjsCumReportWindow)},
        {CjsCovarReportKind, windowKey(SorelWindow::CjsCovarReportWindow)},
        {ModeledCovarReportKind, windowKey(SorelWindow::ModeledCovarReportWindow)},
        {ModeledCumReportKind, windowKey(SorelWindow::ModeledCumReportWindow)},
        {ModeledReportKind, windowKey(SorelWindow::ModeledReportWindow)},
        {TagLifeReportKind, windowKey(SorelWindow::TagLifeReportWindow)}};
    EXPECT_EQ(reports, window->reportWindowMap());
}

TEST_F(SubWindowTest, DocksOnTheRightShowTheStatusAndTagLifeDataReports)
{
    // The actions are read once, before the loop, so the docks' toggle actions must already be in
    // the View menu when the window is set up.
    const QList<QAction*> view = window->menu(SorelWindow::ViewMenu)->actions();
    const struct {
        SorelWindow::DockId id;
        const char* title;
    } docks[] = {{SorelWindow::StatusReportDock, "Status Report"},
                 {SorelWindow::TagLifeDataReportDock, "Tag Life Data Report"}};
    for (const auto& expected : docks) {
        SCOPED_TRACE(expected.title);
        QDockWidget* dock = window->dockWidget(expected.id);
        ASSERT_NE(nullptr, dock);
        EXPECT_EQ(QString::fromLatin1(expected.title), dock->windowTitle());
        EXPECT_EQ(Qt::RightDockWidgetArea, window->dockWidgetArea(dock));
        // The menu must hold the dock's own toggle action, not one with the same text: Qt keeps
        // that action's check mark in step when the dock is closed by its title bar.
        EXPECT_TRUE(view.contains(dock->toggleViewAction()));
        ASSERT_NE(nullptr, dock->widget());
    }
}

TEST_F(SubWindowTest, PrintAndSaveActionsFollowTheActiveSubWindow)
{
    // navigation item, sub-window id, whether printing and saving are offered
    const struct {
        int nav;
        int id;
        bool enabled;
    } cases[] = {{SorelWindow::ViewMixingNav, SorelWindow::MixingWindow, true},
                 {SorelWindow::SelectSitesNav, SorelWindow::SitesWindow, false},
                 {SorelWindow::CaptHistReportNav, 1, true},
                 {SorelWindow::EquateParamsNav, SorelWindow::CommonParamsWindow, false},
                 {SorelWindow::CjsReportNav, 4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Checked before the trigger, so that an item that is not available fails here and not
        // later as a missing sub-window.
        ASSERT_TRUE(window->navItem(static_cast<sorel::NavId>(c.nav))->isEnabled());
        window->navItem(static_cast<sorel::NavId>(c.nav))->trigger();
        // The sub-window is looked up only once the work started by the trigger has ended.
        ASSERT_TRUE(waitForIdle());
        ASSERT_NE(nullptr, window->subWindow(windowKey(c.id)));
    }
    // These two windows are opened directly, as the table above has no navigation item for them;
    // the activations below need them to exist.
    window->showSettingsWidget();
    window->showReportGeneratorDialog();
    // The first six entries alternate between offered and not offered, so actions left as they
    // were by a switch fail at the next step. The ids 1 and 4 are those of the windows opened by
    // CaptHistReportNav and CjsReportNav above.
    const QList<QPair<int, bool>> activations = {{SorelWindow::MixingWindow, true},
                                                 {SorelWindow::SettingsWindow, false},
                                                 {1, true},
                                                 {SorelWindow::SitesWindow, false},
                                                 {4, true},
                                                 {SorelWindow::ReportGeneratorWindow, false},
                                                 {SorelWindow::CommonParamsWindow, false}};
    for (const auto& activation : activations) {
        SCOPED_TRACE(activation.first);
        activate(window->subWindow(windowKey(activation.first)));
        // The three actions share one expected state; the action's number is printed to tell which
        // of them differs.
        for (int action :
             {SorelWindow::PrintAction, SorelWindow::PrintPreviewAction, SorelWindow::SaveAsAction})
            EXPECT_EQ(activation.second, isEnabled(action)) << action;
    }
}

TEST_F(SubWindowTest, ShowingAPanelAgainRaisesTheSameSubWindow)
{
    window->showSettingsWidget();
    QMdiSubWindow* first = window->subWindow(SorelWindow::SettingsWindow);
    ASSERT_NE(nullptr, first);
    QWidget* panel = window->subWindowWidget(SorelWindow::SettingsWindow);
    // The pointer is used again after this call, so closing must hide the sub-window and not
    // delete it.
    first->close();
    EXPECT_FALSE(first->isVisible());
    window->showSettingsWidget();
    // Both the frame and the panel inside it must be the old objects: a new panel in the old frame
    // would lose what the panel held.
    EXPECT_EQ(first, window->subWindow(SorelWindow::SettingsWindow));
    EXPECT_EQ(panel, window->subWindowWidget(SorelWindow::SettingsWindow));
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->windowIcon().isNull());
}

// The settings panel opened again shows the iterations a question stored while it was closed.
TEST_F(SubWindowTest, TheSettingsPanelOpenedAgainShowsWhatIsStored)
{
    // The first value differs from the later one, so the spin box can show 999999 only if the
    // second opening reads the settings again.
    settings()->setValue(FullVarianceBootstrapIterationsKey, 1000);
    window->showSettingsWidget();
    auto* panel =
        qobject_cast<SorelSettingsWidget*>(window->subWindowWidget(SorelWindow::SettingsWindow));
    ASSERT_NE(nullptr, panel);
    window->subWindow(SorelWindow::SettingsWindow)->close();
    settings()->setValue(FullVarianceBootstrapIterationsKey, 999999);
    window->showSettingsWidget();
    // A spin box clamps what it is given to its range, so this also requires a maximum of at least
    // 999999.
    EXPECT_EQ(999999, panel->fullVarianceIterationSpinBox_->value());
    // Filling the fields from the settings must not count as an edit, or the panel would open with
    // changes to apply.
    EXPECT_FALSE(panel->applyButton_->isEnabled());
}

// A setting the study database refuses to store is an error line with the database's text.
TEST_F(SubWindowTest, ASettingTheDatabaseRefusesIsAnErrorLine)
{
    window->showSettingsWidget();
    auto* panel =
        qobject_cast<SorelSettingsWidget*>(window->subWindowWidget(SorelWindow::SettingsWindow));
    ASSERT_NE(nullptr, panel);
    // Only an insert of this one key is refused. RAISE(ABORT) undoes the statement and passes its
    // text on as the database's error, which the expected output line ends with.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'precision_err' BEGIN "
         "SELECT RAISE(ABORT, 'database is full'); END");
    const int stored = settings()->value(PrecisionErrKey).toInt();
    // The new value must differ from the stored one for there to be something to apply: a stored
    // 10 becomes 9, a stored 4 becomes 5.
    panel->precisionErrSpin_->setValue(stored == 10 ? 9 : stored + 1);
    panel->applyButton_->click();
    EXPECT_TRUE(output().contains(
        QStringLiteral("Unable to save the setting \"precision_err\": database is full")))
        << output().toStdString();
    // The settings object must answer with the old value too, not with one the database never
    // took.
    EXPECT_EQ(stored, settings()->value(PrecisionErrKey).toInt());
    // The edit is still unsaved, so Apply stays available for another try.
    EXPECT_TRUE(panel->applyButton_->isEnabled());
}

TEST_F(SubWindowTest, ConstraintSettingsAreEmptiedOnlyForCachedConstraintModels)
{
    // The registry is shared by the whole process; clearing it makes sure that no constraint model
    // is cached for the first reset.
    ModelRegistry::clear();
    settings()->setValue(ConstrainCaptureParamsKey, QStringLiteral("kept"));
    window->resetDataModelSettings();
    EXPECT_EQ(QStringLiteral("kept"), settings()->stringValue(ConstrainCaptureParamsKey));

    // Creating the capture model caches that kind alone. The survival model stays absent, which is
    // why its setting must outlast the second reset.
    auto* capture =
        ModelRegistry::get<ConstrainTableModel>(ConstrainCaptureModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, capture);
    settings()->setValue(ConstrainCaptureParamsKey, QStringLiteral("dropped"));
    settings()->setValue(ConstrainSurvivalParamsKey, QStringLiteral("kept"));
    window->resetDataModelSettings();
    // Passes for a removed setting as well as for one stored as an empty text.
    EXPECT_TRUE(settings()->value(ConstrainCaptureParamsKey).toString().isEmpty());
    EXPECT_EQ(QStringLiteral("kept"), settings()->stringValue(ConstrainSurvivalParamsKey));
}

TEST_F(SubWindowTest, AMaximizedSubWindowStoresItsNormalGeometry)
{
    window->navItem(SorelWindow::SelectSitesNav)->trigger();
    QMdiSubWindow* sites = window->subWindow(SorelWindow::SitesWindow);
    ASSERT_NE(nullptr, sites);
    // Maximizing first makes the saved state differ from the normal one, since Qt's geometry data
    // records whether a widget is maximized.
    sites->showMaximized();
    ASSERT_TRUE(sites->isMaximized());
    window->saveSubWindowGeometry();
    EXPECT_FALSE(sites->isMaximized());
    // Compared after the save has restored the window: the bytes match only if the geometry was
    // taken in the normal state.
    EXPECT_EQ(sites->saveGeometry(), settings()->value(GeomSitesKey).toByteArray());
    // Sub-windows never opened store nothing.
    EXPECT_TRUE(settings()->value(GeomTagLifeKey).toByteArray().isEmpty());
}
