#pragma once

#include "app/multirun/MultiRunHost.h"
#include "app/window/NavIds.h"
#include "app/window/RunHost.h"
#include "app/window/RunKinds.h"
#include "app/window/StoredGroupSelection.h"
#include "framework/mainwindow/ZorMainWindow.h"
#include "reports/export/SorelExporter.h"

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class DataLoader;
class QPrinter;
class SorelInfo;
class SorelReport;

namespace sorel {
class DataMgr;
class MultiRunController;
class PrintAndSave;
class RunController;
class WindowActions;
class RunnerLoadWorker;
class ThreadDataMgrWorker;
class RunQueue;
class ReportExport;
class ReportWindows;
} // namespace sorel

// The application's main window and controller. The slices of its work live in files of their
// own: construction here; the menus, actions and navigation items and their enabling
// (sorel::WindowActions, rules in NavigationRules.h; what activating an item does in
// SorelWindowNavigation.cpp); start-up and designs (SorelWindowStartup.cpp); run control
// (loads, updates, estimation and bootstrap runs, the progress dialog's owner and the kept
// starts: sorel::RunController, behind sorel::RunHost; the window's side in SorelWindowRuns.cpp
// and SorelWindowUpdates.cpp); change handling, resets and close (SorelWindowChanges.cpp);
// sub-windows (SorelWindowSubWindows.cpp, panels built in PanelWindows.h); reports
// (SorelWindowReports.cpp: run by ReportWindows.h, saved and printed by PrintAndSave.h, exported
// by ReportExport.h); and the multi-run mode's host (SorelWindowMultiRun.cpp; the loop is
// sorel::MultiRunController). Callers reach the run control, the reports and the actions
// through runControl(), reportWindows() and actions().
//
// Three workers serve it: the base's load runner, the report runner and the data manager; the
// run queue (RunQueue.h) decides what may overlap them (framework/THREADS.md).
class SorelWindow : public zor::ZorMainWindow,
                    public sorel::NavIds,
                    public sorel::MultiRunHost,
                    private sorel::RunHost {
    Q_OBJECT

public:
    // Sub-windows.
    enum WindowId {
        AttributeSelectionWindow = 0,
        CaptHistReportWindow = 1,
        ClosedFormCumReportWindow = 2,
        ClosedFormReportWindow = 3,
        CjsReportWindow = 4,
        CjsCovarReportWindow = 5,
        CjsCumReportWindow = 6,
        ConstrainParamsWindow = 7,
        CommonParamsWindow = 8,
        MixingWindow = 9,
        ModeledCovarReportWindow = 10,
        ModeledCumReportWindow = 11,
        MultiRunWizardWindow = 12,
        ModeledReportWindow = 13,
        ReleaseSiteMappingWindow = 14,
        ReleaseSiteWizardWindow = 15,
        ReportGeneratorWindow = 16,
        SettingsWindow = 17,
        SitesWindow = 18,
        StudyDesignWindow = 19,
        TagLifeWindow = 20,
        TagLifeMappingWindow = 21,
        TagLifeReportWindow = 22,
        LastWindowId = TagLifeReportWindow
    };
    enum MenuId {
        EditMenu = 8,
        SetupMenu = 20,
        AnalysisMenu = 5,
        OutputMenu = 15,
        DiagnosticsMenu = 7
    };
    // Settings, Clear Data and Factory Reset share their number: the registry keeps the last of
    // them, and nothing looks the three up.
    enum ActionId {
        ChangeStudyDesignAction = 13,
        SettingsAction = 9,
        OptimizerSettingsAction = 10,
        ClearDataAction = 9,
        FactoryResetAction = 9,
        ReportGeneratorAction = 17
    };
    enum DockId { StatusReportDock = 2, TagLifeDataReportDock = 3 };

    SorelWindow(int design, QWidget* parent = nullptr, const char* name = "",
                Qt::WindowFlags flags = Qt::WindowFlags());
    // Waits for every worker before deleting what they use; never terminates a thread.
    ~SorelWindow() override;

    // How long after a window is built the box saying that the tag-life corrections are
    // switched off comes (a second by default, so that it shows over the window); for windows
    // built after the call.
    static constexpr int DefaultTagLifeWarningDelay = 1000;
    static void setTagLifeWarningDelay(int milliseconds) { tagLifeWarningDelay_ = milliseconds; }

    int studyDesign() const override { return design_; }
    // The one answer to which dataset is current: the setting current_datset, when the study
    // still holds that dataset (a reset whose removal of the setting was refused leaves it
    // naming a deleted one), else -1.
    int currentDataset() const override;
    // The data manager, made first: never null.
    sorel::DataMgr* dataMgr() const { return dataMgr_; }
    zor::ThreadRunner* reportRunner() const { return reportRunner_; }
    // The run control: the runs, the run type, whether a run works or is pending, and the
    // actions it keeps while a worker they must not overlap is busy (its run queue).
    sorel::RunController* runControl() const { return runControl_.get(); }
    // The menus, actions and navigation items.
    sorel::WindowActions* actions() const { return actions_.get(); }

    // Start-up and designs.
    void validateSelections();
    void initialize();
    // A change of design resets the data; when that reset is refused, the design stays.
    void setStudyDesign(int design);

    // Run control: loadDataFile, updateData, estimate, estimateFullVariance,
    // isReleaseRolesDefined and the run-end slots forward to sorel::RunController. loadDataFile
    // takes the number of a sorel::RunType, updateData an OR of DataMgr::UpdateFlag values.
    void loadDataFile(int kind);
    void setCurrentDataset();
    // Forgets the attribute data after a new capture-history file (the load job emptied its
    // tables).
    void clearAttributeData();
    void assignDefaultTagLifeDataset(bool reassign);

    // Update and estimation runs.
    void updateData(int flags, bool force);
    void estimate();
    void estimateFullVariance();
    void calculateTagCorrectionTable();
    bool isReleaseRolesDefined() const;

    // Resets: empties the study and the settings (all of them, or all but the keep list). Only
    // while the workers are idle: the callers ask for it through the run queue. Its slow steps
    // run on the load runner (RunController::resetStudy). False, with an error line, when the
    // database refused it: the study and the settings are then as they were.
    bool reset(bool all);

    // The window busy with a run, or free again: setActionsEnabled and setSubWindowsEnabled
    // (false while busy).
    void setBusy(bool busy) override;
    // The menus and the navigation items that start or show something; on again, the rules
    // decide (updateNav).
    void setActionsEnabled(bool on);

    // Sub-windows.
    bool tagLifeCurvesAssigned() const override;
    void setSubWindowsEnabled(bool enabled);
    void updateTagLifeNavItems();
    void restoreWindowGeometry();
    void saveSubWindowGeometry();
    void closeReport(int reportKind) override;
    // Sub-window id to the setting id of its stored geometry; report kind to its sub-window.
    const QMap<zor::SubWindowKey, int>& geometryMap() const { return geometryMap_; }
    const QMap<int, zor::SubWindowKey>& reportWindowMap() const { return reportWindowMap_; }

    // Reports.
    void runReport(int reportKind);
    void printWindow(zor::SubWindowKey subWindowId, QPrinter* printer);
    sorel::ReportWindows* reportWindows() const { return reports_; }
    sorel::PrintAndSave* printAndSave() const { return printAndSave_; }

    // The multi-run loop and what it asks of the window (setBusy, out, err, information and
    // startDataMgr serve it as they are).
    sorel::MultiRunController* multiRun() const { return multiRun_; }
    void showBusyProgress(const QString& label) override;
    void cancelProgress() override;
    void warn(const QString& text) override;
    void warning(const QString& text) override;
    void showUnwrittenFiles(const QStringList& files, const QString& reason) override;
    void redrawExportedPlots(const QList<int>& plotKinds) override;
    void whenReportsIdle(std::function<void()> step) override;
    // Creates the report kinds the registry does not hold yet (without a runner) and the
    // missing plot kinds, in list order.
    void createSelectedOutputs(const QList<int>& reportKinds, const QList<int>& plotKinds) override;
    // onAttributeGroupsSelectionChanged, with refused called when it stores nothing.
    void reapplyAttributeGroupSelection(std::optional<int> activeGroup,
                                        std::function<void()> refused) override;

public slots:
    void showStudyDesignWidget();
    void onStudyDesignDialogAccepted();
    void showTagLifeWarning();
    void showSettingsWidget();
    void showReportGeneratorDialog();
    void showOptimizerSettingsDialog();
    void showReleaseSiteWizard();
    void showMultiRunWizard();

    void onDataLoaded() override;
    void onAttributeGroupsLoaded() override;
    void onTagLifeDataLoaded() override;
    void onDataUpdated();
    void onEstimateComplete();
    void onBootstrapEstimationComplete();
    void onBootstrapEstimationError(int iteration, const QString& kind, const QString& message);
    void onEstimationNumericalError(const QString& text);
    void onTagLifeCorrectionEstimatesUnavailable();

    void onActiveSitesChanged();
    void onReleaseMappingChanged();
    void onAttributeGroupsSelectionChanged();
    void onTagLifeCurveChanged();
    void onTagLifeGroupMappingChanged();
    // An equate or constrain change: the fit of the earlier set-up and its reports go.
    void onFitSetUpChanged();
    void onDeleteTagLifeData(int id);
    void onTagLifeDisabledChanged();
    void onResetAll();
    void onResetData();

    void onReportComplete();
    void updateDataModel(int modelKind);
    void updateDataModels();
    void updateWidgets();
    void resetDataModelSettings();
    void resetReports();
    void onPrecisionChanged();
    void onExportRequested(const QString& prefix);
    void printPreviewPaintRequested(QPrinter* printer);

protected slots:
    void onRunComplete() override;
    void onRunTerminated() override;
    void onProgressCanceled() override;
    void onRunError(const QString& text) override;
    void onSubWindowActivated(QMdiSubWindow* subWindow) override;
    void onHelpAbout() override;
    void out(const QString& text, zor::OutputDockWidget::OutputType type) override;
    void out(const QString& text) override;
    void err(const QString& text) override;
    void updateNav() override;
    void onNavItemDoubleClicked(int id) override;
    void onNavContextMenuRequested(const QPoint& pos) override;
    void doActionSaveAs() override;
    void doActionPrint() override;
    void doActionPrintPreview() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static inline int tagLifeWarningDelay_ = DefaultTagLifeWarningDelay;

    void createNavItems();
    void fillIdMaps();
    void connectDataMgr();
    void createMultiRun();
    void createDockWidgets();
    void updateReports();
    void openReport(int reportKind);
    // Gives the data manager to the cached report of the kind; sorel::EveryReportKind means
    // every kind.
    void attachDataMgr(int reportKind);
    void createWindow(zor::SubWindowKey id);
    void updateWidget(zor::SubWindowKey id);
    void updatePrintActions();

    void startDataMgr(sorel::DataMgr::UpdateFlags flags) override;
    // What the run control asks of the window (RunHost.h).
    QWidget* dialogParent() override { return this; }
    bool groupDefinitionComplete(int dataset) const override;
    bool tagLifeEstimatesExist() const override;
    int tagLifeDatasetCount() const override;
    void showRunProgress(const QString& label, bool busy) override;
    void setRunProgressLabel(const QString& label) override;
    void stopRunProgress() override;
    void prepareEstimationRebuild() override;
    // The modeled results are out of date: neither estimates nor bootstrap count as active, and
    // the modeled estimates' reports close.
    void markModeledResultsStale();
    void takeUpdatedResults() override;
    void takeEstimationResults(bool bootstrap) override;
    void finishRun() override;
    // Stores a panel's applied choice: the writes (0 on success) run as one transaction of the
    // study database. A failure leaves the tables as they were; it is written as the error line
    // what + " could not be stored: " + the database's text, and the model of the kind is
    // reloaded, so its panel shows the stored choice again. Returns whether it was stored.
    bool storeChoice(const QString& what, int modelKind, const std::function<int()>& writes);
    // The checked groups of the single-run selection model as the dataset's only active tags.
    // A refusal is written as the error line "The attribute groups could not be stored: " + the
    // database's text; the selection the tags were set from goes back to the settings and the
    // model, and the window is enabled again (the change may end a load or a multi-run).
    // Returns whether the tags were stored.
    bool storeAttributeGroupSelection();
    // The single-run selection of the group alone (PooledGroupId: of every group of the
    // attribute the selection model shows, as every tag), the other attributes' choices those of
    // the applied selection.
    sorel::StoredGroupSelection selectionOfGroup(int groupId);
    // A reset with its output lines.
    void resetWithTexts(bool all);
    // reset, writing design back as study_type (the design change's new one).
    bool resetToDesign(bool all, const QVariant& design);
    // The checked pairs of the release-role model as the stored release roles (storeChoice).
    bool storeReleaseRoles();
    QMessageBox::StandardButton ask(const QString& text);
    void critical(const QString& text) override;
    void information(const QString& text) override;

    int design_ = 2;
    // The dataset the data manager was last given.
    int dataMgrDataset_ = -1;
    SorelReport* statusReport_ = nullptr;
    SorelReport* tagLifeDataReport_ = nullptr;
    SorelInfo* aboutBox_ = nullptr;
    QString programName_;
    QMap<zor::SubWindowKey, int> geometryMap_;
    zor::ThreadRunner* reportRunner_ = nullptr;
    sorel::ReportWindows* reports_ = nullptr;
    sorel::PrintAndSave* printAndSave_ = nullptr;
    std::unique_ptr<sorel::ReportExport> export_;
    QMap<int, zor::SubWindowKey> reportWindowMap_;
    sorel::DataMgr* dataMgr_ = nullptr;
    std::unique_ptr<sorel::SorelExporter> exporter_;
    // The load runner and the data manager as the run control drives them; they outlive it.
    std::unique_ptr<sorel::RunnerLoadWorker> loadWorker_;
    std::unique_ptr<sorel::ThreadDataMgrWorker> dataMgrWorker_;
    std::unique_ptr<sorel::RunController> runControl_;
    sorel::MultiRunController* multiRun_ = nullptr;
    std::unique_ptr<sorel::WindowActions> actions_;
    // The attribute-group selection the tags were last set from, as the settings held it: taken
    // when the tags are stored and where settings and tags agree (at start-up, after a reset and
    // at the end of every update run); after a load, the choice of every group; after a
    // multi-run, the choice of the group whose tags it left active.
    sorel::StoredGroupSelection appliedGroupSelection_;
    // What the load or the multi-run asked to have done after a refusal of the selection.
    std::function<void()> groupSelectionRefused_;
};

namespace zor {
template <>
struct RegistryIdTraits<SorelWindow::MenuId> : RegistryIdOf<MenuRegistry, IdOwner::Application> {
};
template <>
struct RegistryIdTraits<SorelWindow::ActionId>
    : RegistryIdOf<ActionRegistry, IdOwner::Application> {
};
template <>
struct RegistryIdTraits<SorelWindow::DockId> : RegistryIdOf<DockRegistry, IdOwner::Application> {
};
template <>
struct RegistryIdTraits<SorelWindow::WindowId>
    : RegistryIdOf<SubWindowRegistry, IdOwner::Application> {
};
} // namespace zor
