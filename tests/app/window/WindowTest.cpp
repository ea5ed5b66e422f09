/*
 * Drives the real main window through its asynchronous runs and judges their end by the output
 * pane. SetUp() fills the registries before createWindow() builds the window, and TearDown()
 * deletes the window before emptying them again. load() and chooseCurve() count the end lines
 * already printed, set off their run and wait for one more, so that an older "Done." is not taken
 * for the new one.
 */
#include "WindowTest.h"

#include "app/window/RegisterKinds.h"
#include "app/window/ReportWindows.h"
#include "app/window/RunController.h"
#include "app/window/RunQueue.h"
#include "app/window/SorelWindow.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTest>
#include <QTextEdit>

namespace {

// The registries are the process's: a test leaves none of its reports, plots and models to the
// next, which starts as the program does.
void emptyRegistries()
{
    // Covers the kinds from 0 up to and including TagLifeDataReportKind; a report kind numbered
    // above it would outlast the test.
    for (int kind = 0; kind <= sorel::TagLifeDataReportKind; ++kind)
        sorel::ReportRegistry::remove(kind, sorel::OnRemove::Delete);
    sorel::PlotRegistry::clear(sorel::OnRemove::Delete);
    sorel::ModelRegistry::clear();
}

} // namespace

void WindowTest::SetUp()
{
    StudyDbTest::SetUp();
    SorelSettings::instance()->reset(true);
    // The registries are filled as at the program's start, before any window exists.
    emptyRegistries();
    sorel::registerKinds();
    // The warning about switched-off corrections comes at once, so no test waits for its timer.
    SorelWindow::setTagLifeWarningDelay(0);
}

void WindowTest::TearDown()
{
    if (window) {
        // An EXPECT, so that a timeout is reported but the clean-up below still takes place.
        EXPECT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
        delete window;
    }
    emptyRegistries();
    // The delay is static and would otherwise stay at 0 for later tests in the process.
    SorelWindow::setTagLifeWarningDelay(SorelWindow::DefaultTagLifeWarningDelay);
}

void WindowTest::createWindow(int design)
{
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, design);
    window = new SorelWindow(design);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done.")));
    if (SorelSettings::instance()->value(sorel::TagLifeCorrectionsDisabledKey).toBool()) {
        ASSERT_TRUE(takeStartUpWarning());
    }
}

bool WindowTest::takeStartUpWarning()
{
    // Gives the index of the warning in the record, or -1. Index 0 is a valid hit, hence the
    // comparison with >= 0 below.
    const auto warning = [this] {
        for (int i = 0; i < prompter.asked.size(); ++i)
            if (prompter.asked[i].kind == QLatin1String("message") &&
                prompter.asked[i].text.startsWith(
                    QStringLiteral("Tag Life Corrections are currently disabled.")))
                return i;
        return -1;
    };
    if (!QTest::qWaitFor([&] { return warning() >= 0; }, 60000))
        return false;
    prompter.asked.removeAt(warning());
    return true;
}

bool WindowTest::idle() const
{
    return !window->runControl()->isWorking() && !window->reportWindows()->isBusy() &&
           window->runControl()->runQueue()->isEmpty();
}

QString WindowTest::output() const
{
    return window->outputDock()->textEdit()->toPlainText();
}

// Compares whole lines, so "Done." inside a longer line does not count, and more than count
// matches also satisfy it. qWaitFor keeps processing events, which lets the runs advance
// meanwhile.
bool WindowTest::waitForOutput(const QString& line, int count)
{
    return QTest::qWaitFor(
        [&] { return idle() && output().split(QLatin1Char('\n')).count(line) >= count; }, 60000);
}

bool WindowTest::load(sorel::RunType kind, const QString& path, const QString& endLine)
{
    const int before = output().split(QLatin1Char('\n')).count(endLine);
    // Queued before the call, because the open-file dialog takes its answer from here. With two
    // end lines already printed, the wait below is for the third.
    prompter.files.enqueue(path);
    window->loadDataFile(static_cast<int>(kind));
    return waitForOutput(endLine, before + 1);
}

bool WindowTest::chooseCurve(int tagLifeDatasetId, int curveType)
{
    auto* model = sorel::ModelRegistry::get<sorel::TagLifeWidgetModel>(
        sorel::TagLifeWidgetModelKind, sorel::IfMissing::GiveNull);
    // Returns false at once, without starting a run, when the model is absent or has no curve set
    // for the dataset.
    if (!model || !model->curveSet(tagLifeDatasetId))
        return false;
    // Changes one entry in a copy of the whole map, so the other datasets keep their curves; the
    // keys are dataset ids written as text.
    QVariantMap types = model->curveTypes();
    types.insert(QString::number(tagLifeDatasetId), curveType);
    model->setCurveTypes(types);
    model->saveToSettings();
    const int done = output().split(QLatin1Char('\n')).count(QStringLiteral("Done."));
    window->onTagLifeCurveChanged();
    return waitForOutput(QStringLiteral("Done."), done + 1);
}

// The macro must expand to a string literal, since it is joined to "/" at compile time.
QString WindowTest::dataFile(const QString& name)
{
    return QStringLiteral(SOREL_TEST_DATA_DIR "/") + name;
}
