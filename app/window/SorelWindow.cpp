#include "app/window/SorelWindow.h"

#include "app/dialogs/SorelInfo.h"
#include "app/multirun/MultiRunController.h"
#include "app/window/CaptureHistoryLoadJob.h"
#include "app/window/PrintAndSave.h"
#include "app/window/RegisterKinds.h"
#include "app/window/ReportExport.h"
#include "app/window/ReportWindows.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "reports/SorelReport.h"
#include "reports/registry/PlotRegistry.h"
#include "resources/SorelResources.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>

SorelWindow::SorelWindow(int design, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : zor::ZorMainWindow(parent, name, flags)
{
    setAttribute(Qt::WA_DeleteOnClose);
    sorel::initImageResources();
    sorel::registerKinds();
    // The docks' reports are built on the report runner, before the first refresh.
    reportRunner_ = new zor::ThreadRunner();
    connect(reportRunner_, &QThread::finished, this, &SorelWindow::onReportComplete);
    reports_ = new sorel::ReportWindows(*this);
    printAndSave_ = new sorel::PrintAndSave(*this);
    export_ = std::make_unique<sorel::ReportExport>(*this);
    SorelSettings* settings = SorelSettings::instance();
    programName_ = settings->stringValue(sorel::ProgramNameKey);

    validateSelections();
    setStudyDesign(design);

    progressDialog()->setWindowTitle(QStringLiteral("Progress"));
    progressDialog()->setAutoClose(false);
    progressDialog()->setAutoReset(false);

    createMenus();
    createDockWidgets();
    fillIdMaps();

    dataMgr_ = new sorel::DataMgr(runner());
    connectDataMgr();
    createMultiRun();

    out(QStringLiteral("Welcome to ") + programName_, zor::OutputDockWidget::Heading);
    out(QStringLiteral("Initializing..."), zor::OutputDockWidget::Normal);

    restoreWindowGeometry();
    // Workers read these models; views need them made on this thread, before any run.
    sorel::createWorkerModels();
    initialize();

    if (settings->value(sorel::TagLifeCorrectionsDisabledKey).toBool()) {
        out(QStringLiteral("Tag Life Corrections are currently disabled."),
            zor::OutputDockWidget::Warning);
        QTimer::singleShot(1000, this, &SorelWindow::showTagLifeWarning);
    }
}

SorelWindow::~SorelWindow()
{
    // Every worker stops at its next cancel check; nothing they use is deleted before then.
    reportRunner_->cancel();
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
    delete dataLoadJob_;
    delete dataLoader_;
    delete attributeGroupLoader_;
    delete tagLifeLoader_;
    delete aboutBox_;
    delete dataMgr_;
    delete statusReport_;
    delete tagLifeDataReport_;
    delete reportRunner_;
    sorel::PlotRegistry::clear(false);
}

bool SorelWindow::isWorking() const
{
    return runner()->isRunning() || dataMgr_->isRunning();
}

void SorelWindow::createMenus()
{
    QMenu* edit = addMenu(EditMenu, tr("Edit"), ViewMenu);
    connect(addAction(EditMenu, 13, tr("Change Study Design")), &QAction::triggered, this,
            &SorelWindow::showStudyDesignWidget);
    connect(addAction(EditMenu, 9, tr("Settings")), &QAction::triggered, this,
            &SorelWindow::showSettingsWidget);
    connect(addAction(EditMenu, 10, tr("Optimizer Settings")), &QAction::triggered, this,
            &SorelWindow::showOptimizerSettingsDialog);
    edit->addSeparator();
    connect(addAction(EditMenu, 9, tr("Clear Data")), &QAction::triggered, this,
            &SorelWindow::onResetData);
    connect(addAction(EditMenu, 9, tr("Factory Reset")), &QAction::triggered, this,
            &SorelWindow::onResetAll);
    if (QAction* save = action(SaveAction))
        save->setVisible(false);

    addMenu(SetupMenu, tr("Diagnostics and Setup"), ViewMenu);
    addMenu(AnalysisMenu, tr("Analysis"), ViewMenu);
    QMenu* output = addMenu(OutputMenu, tr("Output"), ViewMenu);
    createNavItems();
    output->addSeparator();
    connect(addAction(OutputMenu, 17, tr("Report Generator")), &QAction::triggered, this,
            &SorelWindow::showReportGeneratorDialog);
}

void SorelWindow::fillIdMaps()
{
    geometryMap_ = {{0, sorel::GeomAttributeSelectionKey},
                    {1, sorel::GeomCapthistReportKey},
                    {2, sorel::GeomCumCfParamsReportKey},
                    {3, sorel::GeomCfParamReportKey},
                    {4, sorel::GeomCjsReportKey},
                    {5, sorel::GeomCjsCovarReportKey},
                    {6, sorel::GeomCjsCumReportKey},
                    {7, sorel::GeomContrainParamsReportKey},
                    {8, sorel::GeomFixReleasesKey},
                    {9, sorel::GeomMixingKey},
                    {10, sorel::GeomModeledCovarReportKey},
                    {11, sorel::GeomCumParamsKey},
                    {13, sorel::GeomParamReportKey},
                    {14, sorel::GeomReleaseSiteMapperKey},
                    {15, sorel::GeomReleaseSiteWizardKey},
                    {18, sorel::GeomSitesKey},
                    {20, sorel::GeomTagLifeKey},
                    {21, sorel::GeomTagLifeMapperKey},
                    {22, sorel::GeomTagLifeReportKey}};
    reportWindowMap_ = {{0, 1}, {1, 3},  {2, 2},  {3, 4},  {4, 6},
                        {5, 5}, {7, 10}, {8, 11}, {9, 13}, {10, 22}};
    navReportMap_ = {{7, 0},  {8, 5},  {9, 3},  {10, 4}, {12, 10},
                     {28, 7}, {33, 9}, {34, 8}, {35, 1}, {36, 2}};
    navWindowMap_ = {{3, 0}, {11, 7}, {22, 8}, {26, 9}, {37, 14}, {40, 18}, {43, 21}, {44, 20}};
}

void SorelWindow::onHelpAbout()
{
    if (!aboutBox_) {
        aboutBox_ = new SorelInfo(this, "SorelInfo", false);
        aboutBox_->setWindowTitle(programName_);
        aboutBox_->setVersion(SorelSettings::instance()->stringValue(sorel::ProgramVersionKey));
    }
    zor::prompter().exec(aboutBox_);
}

void SorelWindow::out(const QString& text, zor::OutputDockWidget::OutputType type)
{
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

QMessageBox::StandardButton SorelWindow::ask(const QString& text)
{
    return zor::prompter().message(this, QMessageBox::Question, programName_, text,
                                   QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok,
                                   Qt::PlainText);
}

void SorelWindow::critical(const QString& text)
{
    zor::prompter().message(this, QMessageBox::Critical, programName_, text, QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}

void SorelWindow::information(const QString& text)
{
    zor::prompter().message(this, QMessageBox::Information, programName_, text, QMessageBox::Ok,
                            QMessageBox::Ok, Qt::PlainText);
}
