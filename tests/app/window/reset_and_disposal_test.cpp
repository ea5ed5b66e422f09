// The slow work of a reset and of a new load runs on the load runner: the window goes on
// handling its events while the study is emptied, and never frees a spent loader itself.
#include "../../studydb/support/DatabaseLock.h"
#include "WindowTest.h"

#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include "framework/jobs/ThreadRunner.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QThread>

#include <functional>
#include <ostream>

using namespace sorel;

namespace {

class ResetAndDisposalTest : public WindowTest {
protected:
    // Calls start and, from an event posted just before, during; answers whether during ran
    // before start returned, that is while the window was handling its events inside start.
    bool runsDuring(const std::function<void()>& start, const std::function<void()>& during)
    {
        bool returned = false;
        bool inside = false;
        QMetaObject::invokeMethod(
            window,
            [&] {
                inside = !returned;
                during();
            },
            Qt::QueuedConnection);
        start();
        returned = true;
        QCoreApplication::processEvents();
        return inside;
    }
};

struct ResetCase {
    const char* name;
    std::function<void(SorelWindow*)> start;
    bool asks;           // whether the reset asks first (answered Ok)
    const char* endLine; // the reset's last output line, when it writes its texts
};

void PrintTo(const ResetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResetOffTheGuiThreadTest : public ResetAndDisposalTest,
                                 public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetOffTheGuiThreadTest, TheStudyIsEmptiedWhileTheWindowHandlesItsEvents)
{
    const ResetCase& c = GetParam();
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    QString label;
    bool disabled = false;
    QString outputThen;
    if (c.asks)
        prompter.buttons.enqueue(QMessageBox::Ok);
    EXPECT_TRUE(
        runsDuring([&] { c.start(window); },
                   [&] {
                       label = window->progressDialog()->labelText();
                       disabled = !window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled();
                       outputThen = output();
                   }));
    EXPECT_EQ(QStringLiteral("Resetting..."), label);
    EXPECT_TRUE(disabled);
    if (c.endLine) {
        EXPECT_TRUE(outputThen.trimmed().endsWith(QStringLiteral("Resetting...")));
        EXPECT_TRUE(output().trimmed().endsWith(QStringLiteral("Resetting...\n") +
                                                QLatin1String(c.endLine)));
    }
    EXPECT_EQ(0, rowCount("datasets"));
    EXPECT_EQ(4, rowCount("groups"));
    EXPECT_FALSE(window->progressDialog()->isVisible());
    EXPECT_TRUE(window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled());
}

// The three resets: Clear Data, the factory reset and a change of study design.
const auto resetCases = ::testing::Values(
    ResetCase{"ClearData", [](SorelWindow* w) { w->onResetData(); }, true, "Data reset."},
    ResetCase{"FactoryReset", [](SorelWindow* w) { w->onResetAll(); }, true, "Program reset."},
    ResetCase{"DesignChange", [](SorelWindow* w) { w->setStudyDesign(SingleReleaseStudy); }, false,
              nullptr});
std::string resetCaseName(const ::testing::TestParamInfo<ResetCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Resets, ResetOffTheGuiThreadTest, resetCases, resetCaseName);

class RefusedResetTest : public ResetAndDisposalTest,
                         public ::testing::WithParamInterface<ResetCase> {};

// Another program's write lock refuses the reset: the error line says so in place of the reset's
// last line, and the study, its design and its results are shown as they are.
TEST_P(RefusedResetTest, ARefusedResetIsToldAndTheStudyStaysWithItsDesign)
{
    const ResetCase& c = GetParam();
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    const int dataset = window->currentDataset();
    const QString title = window->windowTitle();
    const QString before = output();
    if (c.asks)
        prompter.buttons.enqueue(QMessageBox::Ok);
    {
        DatabaseLock other(databasePath(), DatabaseLock::Write, db());
        c.start(window);
    }

    const QString refused = QStringLiteral("The study could not be reset: database is locked");
    const QString written = output().mid(before.size()).trimmed();
    EXPECT_EQ(c.endLine ? QStringLiteral("Resetting...\n") + refused : refused, written);
    EXPECT_EQ(1, rowCount("datasets"));
    EXPECT_EQ(PairedReleaseStudy, SorelSettings::instance()->value(StudyTypeKey).toInt());
    EXPECT_EQ(title, window->windowTitle());
    EXPECT_EQ(dataset, window->currentDataset());
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
    EXPECT_TRUE(window->navItem(SorelWindow::LoadAttributeGroupNav)->isEnabled());
    EXPECT_TRUE(window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled());

    // The next try, with the other program gone and the reports of the study shown again,
    // goes through.
    ASSERT_TRUE(waitForOutput(refused));
    if (c.asks)
        prompter.buttons.enqueue(QMessageBox::Ok);
    c.start(window);
    EXPECT_EQ(0, rowCount("datasets"));
}

INSTANTIATE_TEST_SUITE_P(Resets, RefusedResetTest, resetCases, resetCaseName);

// What is asked for while the reset's job runs is kept and runs after the reset, in order.
TEST_F(ResetAndDisposalTest, AnUpdateAskedDuringAResetRunsAfterIt)
{
    createWindow(PairedReleaseStudy);
    const int done = output().count(QStringLiteral("Done."));
    int doneDuring = -1;
    prompter.buttons.enqueue(QMessageBox::Ok);
    ASSERT_TRUE(runsDuring([&] { window->onResetData(); },
                           [&] {
                               window->updateData(DataMgr::DatasetAndCorrectionStages, false);
                               doneDuring = output().count(QStringLiteral("Done."));
                           }));
    EXPECT_EQ(done, doneDuring);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    EXPECT_TRUE(output().trimmed().endsWith(QStringLiteral("Resetting...\nData reset.\nDone.")));
}

TEST_F(ResetAndDisposalTest, ClosingDuringAResetIsRefused)
{
    createWindow(PairedReleaseStudy);
    bool closed = true;
    prompter.buttons.enqueue(QMessageBox::Ok);
    ASSERT_TRUE(runsDuring([&] { window->onResetData(); }, [&] { closed = window->close(); }));
    EXPECT_FALSE(closed);
    EXPECT_EQ(QStringLiteral("Can't exit while processes are active. Please wait until updates "
                             "are complete."),
              prompter.messages().last());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window.isNull());
}

TEST_F(ResetAndDisposalTest, ANewLoadFreesTheSpentLoaderOnTheLoadRunner)
{
    createWindow(PairedReleaseStudy);
    const QString file = dataFile("estimation/paired_per_tag.csv");
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, file));
    DataLoader* spent = window->runControl()->dataLoader();
    ASSERT_NE(nullptr, spent);
    QThread* freedOn = nullptr;
    QObject::connect(
        spent, &QObject::destroyed, spent, [&freedOn] { freedOn = QThread::currentThread(); },
        Qt::DirectConnection);
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, file));
    EXPECT_NE(spent, window->runControl()->dataLoader());
    EXPECT_EQ(static_cast<QThread*>(window->runner()), freedOn);
    EXPECT_EQ(1, rowCount("datasets"));
}

} // namespace
