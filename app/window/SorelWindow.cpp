/*
 * Builds the application's main window in a fixed order, takes it down again, and passes its
 * messages to the output pane or to a message box. The constructor makes the report runner and the
 * data manager, sets the run control over them and the base's load runner, and only then applies
 * the design, makes the menus and docks and starts up. The destructor goes the other way: it
 * empties the run queue, cancels and waits for the workers, and deletes what they used last. The
 * remaining functions fill the id maps and show text, questions and the about box.
 */
#include "app/window/SorelWindow.h"

#include "app/dialogs/SorelInfo.h"
#include "app/multirun/MultiRunController.h"
#include "app/window/PrintAndSave.h"
#include "app/window/RegisterKinds.h"
#include "app/window/ReportExport.h"
#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "app/window/RunQueue.h"
#include "app/window/RunnerLoadWorker.h"
#include "app/window/ThreadDataMgrWorker.h"
#include "app/window/WindowActions.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "reports/SorelReport.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "resources/SorelResources.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QProgressDialog>
#include <QTimer>

SorelWindow::SorelWindow(int design, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : zor::ZorMainWindow(parent, name, flags)
{
    // An accepted close deletes the window, so it has to be created with new. closeEvent ignores
    // the close while a run works, which keeps the window alive until then.
    setAttribute(Qt::WA_DeleteOnClose);
    sorel::initImageResources();
    sorel::registerKinds();
    // The docks' reports are built on the report runner, before the first refresh.
    reportRunner_ = new zor::ThreadRunner();
    // The signal is emitted in the finishing thread while the window lives in the GUI thread, so
    // Qt queues the slot and onReportComplete runs on the GUI thread.
    connect(reportRunner_, &QThread::finished, this, &SorelWindow::onReportComplete);
    // The data manager comes first, so that nothing that runs, resets or enables ever finds it
    // missing; made before the first reset, it has nothing for that reset to clear.
    dataMgr_ = new sorel::DataMgr(runner());
    // RunHost is a private base, so the conversion is possible only inside the class; make_unique
    // could not do it from a plain this.
    sorel::RunHost* host = this;
    loadWorker_ = std::make_unique<sorel::RunnerLoadWorker>(runner(), dataMgr_);
    dataMgrWorker_ = std::make_unique<sorel::ThreadDataMgrWorker>(dataMgr_);
    runControl_ = std::make_unique<sorel::RunController>(loadWorker_.get(), dataMgrWorker_.get(),
                                                         reportRunner_, host);
    actions_ = std::make_unique<sorel::WindowActions>(*this);
    reports_ = new sorel::ReportWindows(*this);
    printAndSave_ = new sorel::PrintAndSave(*this);
    export_ = std::make_unique<sorel::ReportExport>(*this);
    SorelSettings* settings = SorelSettings::instance();
    // Read once and kept: the message boxes, the about box and the welcome line use this copy, not
    // the setting.
    programName_ = settings->stringValue(sorel::ProgramNameKey);
    connect(settings, &zor::ZorSettings::writeRefused, this,
            [this](const QString& key, const QString& error) {
                err(QStringLiteral("Unable to save the setting \"%1\": %2").arg(key, error));
            });

    validateSelections();
    // A change of design resets the data through resetToDesign, which uses the run control and the
    // data manager, so both must exist by now.
    setStudyDesign(design);

    progressDialog()->setWindowTitle(QStringLiteral("Progress"));
    // With Qt's defaults the dialog would reset and hide itself on reaching its maximum; with both
    // switched off, it stays until it is closed explicitly.
    progressDialog()->setAutoClose(false);
    progressDialog()->setAutoReset(false);

    actions_->createMenus();
    createNavItems();
    actions_->createReportGeneratorAction();
    createDockWidgets();
    fillIdMaps();

    connectDataMgr();
    createMultiRun();

    out(QStringLiteral("Welcome to ") + programName_, zor::OutputDockWidget::Heading);
    out(QStringLiteral("Initializing..."), zor::OutputDockWidget::Normal);

    restoreWindowGeometry();
    // Workers read these models; views need them made on this thread, before any run.
    sorel::createWorkerModels();
    // storeAttributeGroupSelection writes this copy back to the settings when the database refuses
    // a new choice, so it must hold the stored selection before any change can arrive.
    appliedGroupSelection_ = sorel::StoredGroupSelection::read();
    initialize();

    if (settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool()) {
        out(QStringLiteral("Tag Life Corrections are currently disabled."),
            zor::OutputDockWidget::Warning);
        // With the window as context, the timer's call is dropped if the window is destroyed
        // before the delay ends.
        QTimer::singleShot(tagLifeWarningDelay_, this, &SorelWindow::showTagLifeWarning);
    }
    runControl_->setBuilt();
}

SorelWindow::~SorelWindow()
{
    // Every worker stops at its next cancel check; nothing they use is deleted before then.
    runControl_->runQueue()->clear();
    reportRunner_->cancel();
    // Returns at once if the runner was never started or has already finished, so no isRunning
    // check is needed here.
    reportRunner_->wait();
    // The registry outlives the window: none of its reports may keep this window's runner.
    reports_->dropReports(false);
    if (dataMgr_->isRunning()) {
        dataMgr_->cancel();
        dataMgr_->wait();
    }
    if (runner()->isRunning()) {
        runner()->cancel();
        runner()->wait();
    }
    // The run control holds plain pointers to both workers and to the report runner, so it goes
    // before them.
    runControl_.reset();
    // The loaders of the last loads go before what they report to.
    loadWorker_.reset();
    // Still null if the box was never opened, which delete accepts. Deleting it here also takes it
    // off the window's child list, so the base does not delete it again.
    delete aboutBox_;
    delete dataMgr_;
    delete statusReport_;
    delete tagLifeDataReport_;
    // Comes after the two dock reports, which are built on this runner.
    delete reportRunner_;
    sorel::PlotRegistry::clear(sorel::OnRemove::Forget);
}

void SorelWindow::fillIdMaps()
{
    // The multi-run wizard, report generator, settings and study design windows have no entry, so
    // this map gives no stored geometry for them.
    geometryMap_ = {{AttributeSelectionWindow, sorel::GeomAttributeSelectionKey},
                    {CaptHistReportWindow, sorel::GeomCapthistReportKey},
                    {ClosedFormCumReportWindow, sorel::GeomCumCfParamsReportKey},
                    {ClosedFormReportWindow, sorel::GeomCfParamReportKey},
                    {CjsReportWindow, sorel::GeomCjsReportKey},
                    {CjsCovarReportWindow, sorel::GeomCjsCovarReportKey},
                    {CjsCumReportWindow, sorel::GeomCjsCumReportKey},
                    {ConstrainParamsWindow, sorel::GeomContrainParamsReportKey},
                    {CommonParamsWindow, sorel::GeomFixReleasesKey},
                    {MixingWindow, sorel::GeomMixingKey},
                    {ModeledCovarReportWindow, sorel::GeomModeledCovarReportKey},
                    {ModeledCumReportWindow, sorel::GeomCumParamsKey},
                    {ModeledReportWindow, sorel::GeomParamReportKey},
                    {ReleaseSiteMappingWindow, sorel::GeomReleaseSiteMapperKey},
                    {ReleaseSiteWizardWindow, sorel::GeomReleaseSiteWizardKey},
                    {SitesWindow, sorel::GeomSitesKey},
                    {TagLifeWindow, sorel::GeomTagLifeKey},
                    {TagLifeMappingWindow, sorel::GeomTagLifeMapperKey},
                    {TagLifeReportWindow, sorel::GeomTagLifeReportKey}};
    // Each window named here also has a geometry entry, so a report kind leads to its stored
    // geometry in two steps: ModeledReportKind gives ModeledReportWindow, which gives
    // GeomParamReportKey.
    reportWindowMap_ = {{sorel::CaptHistReportKind, CaptHistReportWindow},
                        {sorel::ClosedFormReportKind, ClosedFormReportWindow},
                        {sorel::ClosedFormCumReportKind, ClosedFormCumReportWindow},
                        {sorel::CjsReportKind, CjsReportWindow},
                        {sorel::CjsCumReportKind, CjsCumReportWindow},
                        {sorel::CjsCovarReportKind, CjsCovarReportWindow},
                        {sorel::ModeledCovarReportKind, ModeledCovarReportWindow},
                        {sorel::ModeledCumReportKind, ModeledCumReportWindow},
                        {sorel::ModeledReportKind, ModeledReportWindow},
                        {sorel::TagLifeReportKind, TagLifeReportWindow}};
}

void SorelWindow::onHelpAbout()
{
    // Made on first use and then reused, so the title and version are those read at the first
    // opening.
    if (!aboutBox_) {
        aboutBox_ = new SorelInfo(this, "SorelInfo", false);
        aboutBox_->setWindowTitle(programName_);
        aboutBox_->setVersion(SorelSettings::instance()->stringValue(sorel::ProgramVersionKey));
    }
    zor::prompter().exec(aboutBox_);
}

void SorelWindow::out(const QString& text, zor::OutputDockWidget::OutputType type)
{
    // The base is named explicitly because an unqualified call would come back to this override
    // and recurse without end.
    zor::ZorMainWindow::out(text, type);
}

void SorelWindow::out(const QString& text)
{
    zor::ZorMainWindow::out(text);
}

void SorelWindow::err(const QString& text)
{
    zor::ZorMainWindow::err(text);
}

// The caller must compare the answer with Ok: onResetAll and onResetData return on anything else,
// before a reset is run or queued.
QMessageBox::StandardButton SorelWindow::ask(const QString& text)
{
    return zor::prompter().message(this, QMessageBox::Question, programName_, text,
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                                   Qt::PlainText);
}

void SorelWindow::critical(const QString& text)
{
    // Plain text keeps characters such as < and & in a message from being read as markup.
    zor::prompter().message(this, QMessageBox::Critical, programName_, text, QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}

void SorelWindow::information(const QString& text)
{
    zor::prompter().message(this, QMessageBox::Information, programName_, text, QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}
