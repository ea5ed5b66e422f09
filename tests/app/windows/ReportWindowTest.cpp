/*
 * Shared fixture code for report window tests: it opens a paired-release window, loads a
 * capture-history file and returns only once the window is idle. Later steps rest on two waits:
 * one polls the window's run control, report runner and report windows, the other watches the
 * output text for a completion message.
 */
#include "ReportWindowTest.h"

#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "framework/jobs/ThreadRunner.h"
#include "reports/SorelReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

void ReportWindowTest::SetUp()
{
    WindowTest::SetUp();
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    createWindow(sorel::PairedReleaseStudy);
    window->show();
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    ASSERT_TRUE(waitForIdle());
}

bool ReportWindowTest::waitForIdle()
{
    return QTest::qWaitFor(
        [this] {
            // A null window counts as idle, which also keeps the calls after it from dereferencing
            // null.
            return !window ||
                   (!window->runControl()->isWorking() && !window->reportRunner()->isRunning() &&
                    !window->reportWindows()->isBusy());
        },
        60000);
}

void ReportWindowTest::activate(QMdiSubWindow* sub)
{
    // Another sub-window first, so that the activation is always a change.
    window->mdiArea()->setActiveSubWindow(nullptr);
    window->mdiArea()->setActiveSubWindow(sub);
}

SorelReport* ReportWindowTest::shownReport(int kind) const
{
    return qobject_cast<SorelReport*>(window->report(kind));
}

bool ReportWindowTest::isEnabled(int actionId) const
{
    return window->action(static_cast<SorelWindow::StandardAction>(actionId))->isEnabled();
}

bool ReportWindowTest::compute()
{
    // Counted before the run starts, so a message left by an earlier run cannot satisfy the wait:
    // with one already in the output, the wait asks for two.
    const int before = output().count(QStringLiteral("Estimation complete."));
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->estimate();
    // The message alone is not enough; the idle wait follows so that callers don't check the
    // window while work is still going on.
    return waitForOutput(QStringLiteral("Estimation complete."), before + 1) && waitForIdle();
}

QByteArray ReportWindowTest::contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

SorelSettings* ReportWindowTest::settings()
{
    return SorelSettings::instance();
}
