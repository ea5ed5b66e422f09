// Change handling: the answers to the set-up panels' change signals, deleting a tag-life
// dataset, the two resets and closing the window.
#include "app/window/SorelWindow.h"

#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/Prompter.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDataReset.h"

#include <QCloseEvent>

// The panels' models write their applied choices into the study database here once those
// models exist; the results that depend on the choice are cleared and rebuilt in every case.
void SorelWindow::onActiveSitesChanged()
{
    waitForDataMgr();
    dataMgr_->clear(7);
    updateData(7, false);
}

void SorelWindow::onReleaseMappingChanged()
{
    waitForDataMgr();
    dataMgr_->clear(7);
    updateData(7, false);
}

void SorelWindow::onAttributeGroupsSelectionChanged()
{
    waitForDataMgr();
    dataMgr_->clear(7);
    updateData(7, false);
}

void SorelWindow::onTagLifeCurveChanged()
{
    waitForDataMgr();
    sorel::handOverSurvivalFunctions(dataMgr_);
    dataMgr_->clear(6);
    updateData(6, false);
}

void SorelWindow::onTagLifeGroupMappingChanged()
{
    waitForDataMgr();
    dataMgr_->clear(6);
    updateData(6, false);
}

void SorelWindow::onDeleteTagLifeData(int id)
{
    waitForDataMgr();
    TagLifeDatasetsController tagLife;
    tagLife.removeDataset(id);
    assignDefaultTagLifeDataset(true);
    if (tagLife.count() == 0) {
        // The panel's plots die with it; the registry forgets them so that new ones are made.
        removeSubWindow(TagLifeWindow);
        for (int plot : {1, 2, 3})
            sorel::PlotRegistry::forget(plot);
    }
    dataMgr_->clear(6);
    updateData(6, false);
}

void SorelWindow::onTagLifeDisabledChanged()
{
    updateNav();
    updateData(2, true);
    updateReports();
}

void SorelWindow::onResetAll()
{
    if (ask(QStringLiteral("This will delete all loaded data and settings. Continue?")) !=
        QMessageBox::Ok)
        return;
    out(QStringLiteral("Resetting..."));
    if (reset(true))
        out(QStringLiteral("Program reset."));
}

void SorelWindow::onResetData()
{
    if (ask(QStringLiteral("This will delete all loaded data. Continue?")) != QMessageBox::Ok)
        return;
    out(QStringLiteral("Resetting..."));
    if (reset(false))
        out(QStringLiteral("Data reset."));
}

bool SorelWindow::reset(bool all)
{
    waitForReports();
    waitForDataMgr();
    currentDataset_ = -1;
    SorelSettings::instance()->setValue(sorel::IsEstimateActiveKey, false);

    closeAllSubWindows();
    closeAll();
    sorel::ModelRegistry::clear();
    sorel::PlotRegistry::clear(false);

    // Settings but the keep list (or all), every study table but settings, then the design
    // and the analysis defaults written back.
    sorel::resetStudyData(all);

    if (dataMgr_) {
        dataMgr_->clear(3);
        // The tables restart their ids: the next dataset gets a fresh environment even when
        // it has the id of one deleted here.
        dataMgr_->setDataset(-1);
    }
    setDocksVisible(true);
    updateReports();
    updateNav();
    updateReports();
    updateTagLifeNavItems();
    return true;
}

void SorelWindow::closeEvent(QCloseEvent* event)
{
    if (isWorking()) {
        event->ignore();
        critical(QStringLiteral(
            "Can't exit while processes are active. Please wait until updates are complete."));
        return;
    }
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::GeomMainWindowKey, saveGeometry());
    saveSubWindowGeometry();
    settings->setValue(sorel::CleanExitKey, true);
    event->accept();
}
