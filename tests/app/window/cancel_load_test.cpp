// Cancel in the window's progress dialog while a load is under way: the load is held inside its
// own job (at a progress report) until the cancel has been given.
#include "WindowTest.h"

#include "app/window/SorelWindow.h"
#include "framework/jobs/ThreadRunner.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/ProgressGate.h"

#include <QMenu>
#include <QProgressDialog>
#include <QRegularExpression>

#include <ostream>
#include <string>

using namespace sorel;

namespace {

// Runs one scenario over three kinds of load. Each case loads a study, records row counts and the
// current dataset, starts a second load and cancels it, then compares messages, tables, settings
// and window state with that record. The gate must exist before the second load starts and open
// only after the cancel is emitted, or the load could finish first.
SorelSettings* settings()
{
    return SorelSettings::instance();
}

struct LoadCase {
    const char* name;
    int design;
    const char* study; // loaded first
    sorel::RunType kind;
    const char* file; // the load that is canceled
    // Serves both as the text the test waits for and as the last of the two expected cancel lines.
    const char* canceledLine;
    const char* table; // what the load would have added to
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CancelLoadTest : public WindowTest, public ::testing::WithParamInterface<LoadCase> {};

// Canceled halfway through the file: the load rolls back, the study and the current dataset are
// as before, and the window says so and gives itself back.
TEST_P(CancelLoadTest, CancelRollsTheLoadBack)
{
    const LoadCase& c = GetParam();
    createWindow(c.design);
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile(c.study)));
    const int dataset = settings()->value(CurrentDatsetKey).toInt();
    const std::string table = c.table;
    const int rows = rowCount(table);
    const int datasets = rowCount("datasets");
    const int detections = rowCount("dets");
    // Forgets prompts from the first load, so the count of one message below covers the canceled
    // load alone.
    prompter.asked.clear();

    sorel_test::ProgressGate gate(window->runner(), 50);
    prompter.files.enqueue(dataFile(c.file));
    window->loadDataFile(static_cast<int>(c.kind));
    ASSERT_TRUE(gate.waitUntilHeld());
    ASSERT_TRUE(window->runner()->isRunning());
    // QProgressDialog emits this signal when its Cancel button is clicked, so no real click is
    // needed.
    emit window->progressDialog()->canceled();
    gate.open();
    ASSERT_TRUE(waitForOutput(QString::fromLatin1(c.canceledLine))) << output().toStdString();

    const QStringList lines = output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Without the check below, a missing line would give -1, and mid(0) would search the whole
    // output.
    const int canceling = lines.lastIndexOf(QStringLiteral("Canceling..."));
    ASSERT_GE(canceling, 0) << output().toStdString();
    // The match is case-sensitive and ordered: AttributeGroups must give "Data load canceled." and
    // then "Attribute groups load canceled.", with no other such line.
    EXPECT_EQ(QStringList({"Data load canceled.", QString::fromLatin1(c.canceledLine)}),
              lines.mid(canceling + 1).filter(QRegularExpression(QStringLiteral("canceled"))));
    // Must be fatal, because first() and last() below need a non-empty list.
    ASSERT_EQ(1, prompter.messages().size());
    EXPECT_EQ(QStringLiteral("Data load canceled."), prompter.messages().first());
    EXPECT_EQ(QMessageBox::Critical, prompter.asked.last().icon);
    EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked.last().title);

    EXPECT_EQ(rows, rowCount(table));
    EXPECT_EQ(datasets, rowCount("datasets"));
    EXPECT_EQ(detections, rowCount("dets"));
    EXPECT_EQ(dataset, settings()->value(CurrentDatsetKey).toInt());
    EXPECT_EQ(dataset, window->currentDataset());
    EXPECT_FALSE(window->progressDialog()->isVisible());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(window->navItem(SorelWindow::LoadCaptureHistoryNav)->isEnabled());
}

// The last argument turns each case name into the test's suffix, as in
// CancelRollsTheLoadBack/TagLife, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Loads, CancelLoadTest,
    ::testing::Values(LoadCase{"CaptureHistory", PairedReleaseStudy,
                               "estimation/paired_per_tag.csv", sorel::RunType::CaptureHistoryLoad,
                               "estimation/paired_per_detection.csv", "Load canceled.", "tags"},
                      LoadCase{"TagLife", PairedReleaseStudy, "estimation/paired_per_tag.csv",
                               sorel::RunType::TagLifeLoad, "app/tag_lives.csv", "Load canceled.",
                               "tag_life_datasets"},
                      LoadCase{"AttributeGroups", SingleReleaseStudy, "app/multirun.study.csv",
                               sorel::RunType::AttributeGroupLoad, "app/multirun_groups.csv",
                               "Attribute groups load canceled.", "attribute_groups"}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

} // namespace
