// The multi-run mode in the real main window, offscreen: "Configure and Run" runs the wizard,
// then every chosen group and the pooled run are computed and written; Cancel ends the loop;
// closing is refused while it runs.
#include "MultiRunTest.h"
#include "tests/app/window/WindowTest.h"

#include "app/multirun/MultiRunController.h"
#include "app/multirun/MultiRunWizard.h"
#include "app/multirun/ReportSelectionPage.h"
#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "panels/RegisterPanels.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/RegisterReports.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/queries/AttributeGroupsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/HeldDataMgrRuns.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <ostream>

#include <gtest/gtest.h>

using namespace sorel;
using multi_run_wizard::MultiRunWizard;

namespace {

const QString CloseRefusedText = QStringLiteral(
    "Can't exit while processes are active. Please wait until updates are complete.");

class MultiRunWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        ModelRegistry::clear();
        registerReports();
        registerPanelModels();
        registerOutputSelectionModels();
        createWindow(SingleReleaseStudy);
        ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile("app/multirun.study.csv")));
        ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, dataFile("app/multirun_groups.csv")));
        prompter.asked.clear();
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        for (int kind = 0; kind <= TagLifeDataReportKind; ++kind)
            ReportRegistry::remove(kind, OnRemove::Delete);
        ModelRegistry::clear();
    }

    // Answers the wizard: every group and "Pool All" (as first shown), the capture-history and
    // CJS reports, the test's folder, then Run.
    void answerWizard() { answerWizard({CaptHistReportKind, CjsReportKind}, folder.path()); }
    // The same with these reports and output folder.
    void answerWizard(const QList<int>& reports, const QString& outputFolder)
    {
        prompter.dialogs.enqueue([reports, outputFolder](QDialog* dialog) {
            auto* wizard = qobject_cast<MultiRunWizard*>(dialog);
            EXPECT_NE(nullptr, wizard);
            if (!wizard)
                return int(QDialog::Rejected);
            wizard->restart();
            wizard->next();
            tickReports(ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind,
                                                                 IfMissing::GiveNull),
                        reports);
            wizard->reportPage()->ui.directoryLineEdit->setText(outputFolder);
            wizard->next();
            wizard->button(QWizard::FinishButton)->click();
            return wizard->result();
        });
    }

    void configureAndRun()
    {
        zor::NavPanelItem* item = window->navItem(SorelWindow::ConfigureAndRunNav);
        ASSERT_NE(nullptr, item);
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
    }

    QStringList writtenFiles() const
    {
        return QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    }

    QString readFile(const QString& name) const
    {
        QFile file(folder.path() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<unreadable>");
        return QString::fromUtf8(file.readAll());
    }

    // The output pane's lines from the first that starts with prefix on.
    QStringList outputFrom(const QString& prefix) const
    {
        const QStringList lines = output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix))
                return lines.mid(i);
        return {};
    }

    QTemporaryDir folder;
};

// Run: the three runs in order, each writing its two reports under the dataset's name up to
// its first "."; closing is refused between two groups (the data manager idle, the loop not
// done); the loop ends with its box and an update run that gives the window back.
TEST_F(MultiRunWindowTest, ConfigureAndRunWritesEveryGroupAndRefusesToCloseMeanwhile)
{
    const int done = output().count(QStringLiteral("Done."));
    answerWizard();
    configureAndRun();
    ASSERT_TRUE(window->multiRun()->isRunning());
    EXPECT_FALSE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(window->progressDialog()->isVisible());

    // The first group's computation has ended; its end is still queued to the loop.
    window->dataMgr()->wait();
    ASSERT_FALSE(window->runControl()->isWorking());
    EXPECT_FALSE(window->close());
    EXPECT_EQ(1, prompter.messages().count(CloseRefusedText));

    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();
    EXPECT_FALSE(window->multiRun()->isRunning());

    QStringList expected;
    for (const char* group : {"Hatchery_Net", "Wild", "Pooled"})
        for (const char* shortName : {"CaptHist", "Cjs"})
            expected << QStringLiteral("multirun_%1_%2.rtf")
                            .arg(QLatin1String(group), QLatin1String(shortName));
    expected.sort();
    EXPECT_EQ(expected, writtenFiles());
    for (const QString& name : expected) {
        const QString text = readFile(name);
        EXPECT_TRUE(text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('\n')))
            << name.toStdString();
    }
    EXPECT_NE(readFile(QStringLiteral("multirun_Wild_Cjs.rtf")),
              readFile(QStringLiteral("multirun_Hatchery_Net_Cjs.rtf")));
    EXPECT_NE(readFile(QStringLiteral("multirun_Wild_Cjs.rtf")),
              readFile(QStringLiteral("multirun_Pooled_Cjs.rtf")));

    EXPECT_EQ((QStringList{QStringLiteral("Processing Hatchery/Net..."),
                           QStringLiteral("Writing output for Hatchery/Net..."),
                           QStringLiteral("Processing Wild..."),
                           QStringLiteral("Writing output for Wild..."),
                           QStringLiteral("Processing Pooled..."),
                           QStringLiteral("Writing output for Pooled..."),
                           QStringLiteral("Multi-run complete."), QStringLiteral("Updating..."),
                           QStringLiteral("Done.")}),
              outputFrom(QStringLiteral("Processing ")));
    EXPECT_FALSE(output().contains(QStringLiteral("Could not write")));
    ASSERT_EQ(3, prompter.asked.size());
    EXPECT_EQ(QStringLiteral("Multi-Run Wizard"), prompter.asked[0].title);
    EXPECT_EQ(QMessageBox::Information, prompter.asked[2].icon);
    EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked[2].title);
    EXPECT_EQ(QStringLiteral("Multi-run complete."), prompter.asked[2].text);

    EXPECT_FALSE(SorelSettings::instance()->value(IsBootstrapActiveKey).toBool());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(window->navItem(SorelWindow::ConfigureAndRunNav)->isEnabled());
    EXPECT_FALSE(window->progressDialog()->isVisible());
    EXPECT_TRUE(window->close());
}

// Deleting the window between two groups (the first group's end still queued to the loop)
// and while a group computes: the loop goes with it, nothing is left running.
TEST_F(MultiRunWindowTest, DeletingTheWindowDuringTheLoopEndsIt)
{
    // Every data manager run started had ended when the window was gone, no group's output
    // was written, and nothing writes to the study after the deletion.
    auto expectNothingAfter = [this](const QSignalSpy& started, const QSignalSpy& ended) {
        EXPECT_EQ(started.count(), ended.count());
        const QVariant changes = scalar("SELECT total_changes()");
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(changes, scalar("SELECT total_changes()"));
        EXPECT_TRUE(writtenFiles().isEmpty()) << writtenFiles().join(' ').toStdString();
    };
    {
        QSignalSpy started(window->dataMgr(), &QThread::started);
        QSignalSpy ended(window->dataMgr(), &QThread::finished);
        answerWizard();
        configureAndRun();
        window->dataMgr()->wait();
        delete window;
        EXPECT_TRUE(window.isNull());
        EXPECT_EQ(1, started.count());
        expectNothingAfter(started, ended);
    }

    createWindow(SingleReleaseStudy);
    QSignalSpy started(window->dataMgr(), &QThread::started);
    QSignalSpy ended(window->dataMgr(), &QThread::finished);
    answerWizard();
    configureAndRun();
    ASSERT_TRUE(window->multiRun()->isRunning());
    delete window;
    EXPECT_TRUE(window.isNull());
    expectNothingAfter(started, ended);
}

// Cancel in the first group, while it computes or after its computation has ended but before
// that end has reached the loop: nothing is written, no later group runs, the window says
// "Multi-run canceled" in its pane and in a warning box, and gives itself back after the update
// run that re-applies the single-run selection.
class MultiRunCancelTest : public MultiRunWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MultiRunCancelTest, CancelInTheFirstGroupEndsTheLoop)
{
    const bool computing = GetParam();
    const int done = output().count(QStringLiteral("Done."));
    answerWizard();
    if (computing) {
        // The group's held run cannot end before the cancel.
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        configureAndRun();
        ASSERT_TRUE(window->dataMgr()->isRunning());
        emit window->progressDialog()->canceled();
    } else {
        configureAndRun();
        window->dataMgr()->wait();
        emit window->progressDialog()->canceled();
    }
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();

    EXPECT_FALSE(window->multiRun()->isRunning());
    EXPECT_TRUE(window->multiRun()->queue().isEmpty());
    EXPECT_TRUE(writtenFiles().isEmpty());
    EXPECT_EQ((QStringList{QStringLiteral("Processing Hatchery/Net..."),
                           QStringLiteral("Canceling..."), QStringLiteral("Multi-run canceled"),
                           QStringLiteral("Updating..."), QStringLiteral("Done.")}),
              outputFrom(QStringLiteral("Processing ")));
    ASSERT_EQ(2, prompter.asked.size());
    EXPECT_EQ(QMessageBox::Warning, prompter.asked[1].icon);
    EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked[1].title);
    EXPECT_EQ(QStringLiteral("Multi-run canceled"), prompter.asked[1].text);
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_FALSE(window->progressDialog()->isVisible());
}

// A folder it cannot write, five groups of three reports: the loop ends with the box that names
// the first ten files and counts the others, the whole list in its details; the output pane has
// every file.
TEST_F(MultiRunWindowTest, AnUnwritableFolderEndsWithTheFirstFilesAndTheirCount)
{
    ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, dataFile("app/multirun_batches.csv")));
    prompter.asked.clear();
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const int done = output().count(QStringLiteral("Done."));
    answerWizard({CaptHistReportKind, CjsReportKind, CjsCumReportKind}, blocker.fileName());
    configureAndRun();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();

    QStringList files;
    for (const char* group : {"B1", "B2", "B3", "B4", "Pooled"})
        for (const char* shortName : {"CaptHist", "Cjs", "CjsCum"})
            files << blocker.fileName() + QStringLiteral("/multirun_%1_%2.rtf")
                                              .arg(QLatin1String(group), QLatin1String(shortName));
    const QString header = QStringLiteral("These files could not be written:\n");
    const QString why = QStringLiteral("\nWhy the first could not be written: Not a directory");
    ASSERT_EQ(2, prompter.asked.size());
    const auto& box = prompter.asked.last();
    EXPECT_EQ(QMessageBox::Critical, box.icon);
    EXPECT_EQ(QStringLiteral("Report Generator"), box.title);
    EXPECT_EQ(header + files.mid(0, 10).join(QLatin1Char('\n')) +
                  QStringLiteral("\n... and 5 more.") + why,
              box.text);
    EXPECT_EQ(files.join(QLatin1Char('\n')) + why, box.details);
    EXPECT_TRUE(output().contains(header + files.join(QLatin1Char('\n')) + why));
    EXPECT_FALSE(window->multiRun()->isRunning());
}

INSTANTIATE_TEST_SUITE_P(WhileComputingOrAfter, MultiRunCancelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WhileComputing" : "ComputationEnded";
                         });

// A group whose tags the database refuses ends the multi-run in the window through the cancel
// path: the single-run selection is re-applied with its update run, or, when that is refused
// too, the window says whose tags are still active and gives itself back without one.
struct RefusedGroupInWindow {
    const char* name;
    // The single-run selection: the groups of Origin left selected.
    QStringList singleRun;
    // The group whose tags may not become active.
    const char* refused;
    // The output pane's lines from the first of them on, and the files written.
    QStringList lines;
    QStringList files;
    // The groups whose tags are active afterwards, which the single-run panel shows selected.
    QStringList activeGroups;
};

void PrintTo(const RefusedGroupInWindow& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedGroupInWindowTest : public MultiRunWindowTest,
                                 public ::testing::WithParamInterface<RefusedGroupInWindow> {
protected:
    std::string groupIds(const QStringList& names)
    {
        QStringList ids;
        for (const QString& name : names)
            ids << scalar("SELECT id FROM attribute_groups WHERE name = '" + name.toStdString() +
                          "'")
                       .toString();
        return ids.join(',').toStdString();
    }
    QString activeTags()
    {
        return scalar("SELECT group_concat(id, ' ') FROM tags WHERE active = 1").toString();
    }
    QString tagsOf(const QStringList& groups)
    {
        return scalar("SELECT group_concat(tag_id, ' ') FROM (SELECT DISTINCT tag_id FROM "
                      "attributes_groups_tags WHERE attribute_group_id IN (" +
                      groupIds(groups) + ") ORDER BY tag_id)")
            .toString();
    }
};

TEST_P(RefusedGroupInWindowTest, EndsTheLoopAndGivesTheWindowBack)
{
    const RefusedGroupInWindow& c = GetParam();
    auto* single = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        AttributeGroupSelectionModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, single);
    if (single->selectedGroups().size() != c.singleRun.size()) {
        for (int row = 0; row < single->rowCount(); ++row)
            if (!c.singleRun.contains(single->data(single->index(row, 0)).toString()))
                single->setData(single->index(row, 2), QVariant());
        single->save();
        const int done = output().count(QStringLiteral("Done."));
        window->onAttributeGroupsSelectionChanged();
        ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    }
    ASSERT_EQ(tagsOf(c.singleRun), activeTags());
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.active = 1 AND NEW.id IN (SELECT "
         "tag_id FROM attributes_groups_tags WHERE attribute_group_id = " +
         groupIds({QString::fromLatin1(c.refused)}) +
         ") BEGIN SELECT RAISE(ABORT, 'refused here'); END");

    answerWizard();
    configureAndRun();
    ASSERT_TRUE(waitForOutput(c.lines.last(), output().count(c.lines.last()) + 1))
        << output().toStdString();

    EXPECT_EQ(c.lines, outputFrom(c.lines.first()));
    EXPECT_EQ(c.files, writtenFiles());
    EXPECT_EQ(tagsOf(c.activeGroups), activeTags());
    // The single-run selection, stored and shown, is that of the active tags.
    EXPECT_EQ(scalar("SELECT id FROM attributes WHERE name = 'Origin'").toInt(),
              SorelSettings::instance()->value(SelectedAttributeKey).toInt());
    EXPECT_EQ(QVariant(single->checkMapAsVariantMap()),
              SorelSettings::instance()->value(SelectedAttributeGroupsKey));
    QStringList selected;
    for (int group : single->selectedGroups())
        selected << AttributeGroupsController().groupNames(-1).value(group);
    EXPECT_EQ(c.activeGroups, selected);
    ASSERT_EQ(2, prompter.asked.size());
    EXPECT_EQ(QMessageBox::Warning, prompter.asked[1].icon);
    EXPECT_EQ(QStringLiteral("Multi-run canceled"), prompter.asked[1].text);
    EXPECT_FALSE(window->multiRun()->isRunning());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(window->navItem(SorelWindow::ConfigureAndRunNav)->isEnabled());
    EXPECT_FALSE(window->progressDialog()->isVisible());
}

// The pooled run, the last, leaves every tag active, and the single-run selection cannot be
// applied again: the single-run panel then shows every group of its attribute, as the tags are.
TEST_F(RefusedGroupInWindowTest, APooledRunLeftActiveIsShownAsEveryGroupWhenTheRestoreIsRefused)
{
    auto* single = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        AttributeGroupSelectionModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, single);
    for (int row = 0; row < single->rowCount(); ++row)
        if (single->data(single->index(row, 0)).toString() == QStringLiteral("Hatchery/Net"))
            single->setData(single->index(row, 2), QVariant());
    single->save();
    const int done = output().count(QStringLiteral("Done."));
    window->onAttributeGroupsSelectionChanged();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    ASSERT_EQ(tagsOf({QStringLiteral("Wild")}), activeTags());

    answerWizard();
    {
        sorel_test::HeldDataMgrRuns held(window->dataMgr());
        configureAndRun();
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(held.waitUntilReached());
            held.open();
        }
        // The pooled run's tags are active; the restore's first step, every tag inactive, is
        // refused from now on.
        ASSERT_TRUE(held.waitUntilReached());
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.active = 0 BEGIN SELECT "
             "RAISE(ABORT, 'refused here'); END");
    }
    const QString last = QStringLiteral("The tags of group \"Pooled\" are still active.");
    ASSERT_TRUE(waitForOutput(last)) << output().toStdString();

    EXPECT_EQ((QStringList{QStringLiteral("Multi-run complete."),
                           QStringLiteral("The attribute groups could not be stored: refused here"),
                           last}),
              outputFrom(QStringLiteral("Multi-run complete.")));
    EXPECT_EQ(rowCount("tags"), scalar("SELECT COUNT(*) FROM tags WHERE active = 1").toInt());
    EXPECT_TRUE(single->allSelected());
    EXPECT_EQ(2, single->selectedGroups().size());
    EXPECT_EQ(QVariant(single->checkMapAsVariantMap()),
              SorelSettings::instance()->value(SelectedAttributeGroupsKey));
    EXPECT_EQ(single->attributeId(),
              SorelSettings::instance()->value(SelectedAttributeKey).toInt());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedGroupInWindowTest,
    ::testing::Values(
        RefusedGroupInWindow{
            "FirstGroup",
            {"Wild"},
            "Hatchery/Net",
            {"The tags of group \"Hatchery/Net\" could not be activated: refused here",
             "Multi-run canceled", "Updating...", "Done."},
            {},
            {"Wild"}},
        RefusedGroupInWindow{
            "LaterGroupAndTheSingleRunSelection",
            {"Hatchery/Net", "Wild"},
            "Wild",
            {"Processing Hatchery/Net...", "Writing output for Hatchery/Net...",
             "The tags of group \"Wild\" could not be activated: refused here",
             "Multi-run canceled", "The attribute groups could not be stored: refused here",
             "The tags of group \"Hatchery/Net\" are still active."},
            {"multirun_Hatchery_Net_CaptHist.rtf", "multirun_Hatchery_Net_Cjs.rtf"},
            {"Hatchery/Net"}}),
    [](const ::testing::TestParamInfo<RefusedGroupInWindow>& info) { return info.param.name; });

} // namespace
