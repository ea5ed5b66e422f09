// Requests that reach the main window from its own widgets: the Sites panel's Apply, and the
// questions of "Calculate Tag Correction Table" before it starts a correction.
#include "WindowTest.h"

#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "panels/models/StudyIndex.h"
#include "panels/setup/SiteWidget.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <ostream>
#include <string>

using namespace sorel;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

using SitesPanelTest = WindowTest;

// Unticking the last site in the open panel and pressing Apply writes the sites table and
// rebuilds the estimates over the remaining sites.
TEST_F(SitesPanelTest, ApplyReachesTheWindow)
{
    settings()->setValue(TagLifeCorrectionsDisabledKey, true);
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    // Three sites, all active, is the starting point that the counts after Apply (two active, one
    // reach fewer) are measured against.
    ASSERT_EQ(3, rowCount("sites"));
    ASSERT_EQ(3, scalar("SELECT COUNT(*) FROM sites WHERE active = 1").toInt());
    // Kept as a number rather than as a pointer to the estimates: the update rebuilds them, so the
    // data manager is asked for them again afterwards.
    const int reaches = window->dataMgr()->cjsEstimates()->reachCount();

    window->navItem(SorelWindow::SelectSitesNav)->trigger();
    // The cast yields null both when no sub-window is open and when it holds another kind of
    // widget, so one assertion covers both.
    auto* panel = qobject_cast<SiteWidget*>(window->subWindowWidget(SorelWindow::SitesWindow));
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(panel->applyButton_->isEnabled());
    QAbstractItemModel* model = panel->tableView_->model();
    ASSERT_EQ(3, model->rowCount());
    // Row 2 is the last of the three, and column 0 carries the tick. The result of the call is not
    // looked at, because the Apply button turning on shows that the edit was taken.
    model->setData(model->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_TRUE(panel->applyButton_->isEnabled());
    // Nothing reaches the study before Apply.
    EXPECT_EQ(3, scalar("SELECT COUNT(*) FROM sites WHERE active = 1").toInt());

    // The output keeps the lines of the start and of the load, so both counts are taken before the
    // click. Waiting for one more "Done." then means this update and not an earlier one.
    const int done = output().count(QStringLiteral("Done."));
    const int updating = output().count(QStringLiteral("Updating..."));
    panel->applyButton_->click();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();
    EXPECT_EQ(updating + 1, output().count(QStringLiteral("Updating...")));
    EXPECT_EQ(2, scalar("SELECT COUNT(*) FROM sites WHERE active = 1").toInt());
    // Two active sites would also fit if the wrong row had been switched off; this ties the
    // unticked last row to the site with the highest id.
    EXPECT_EQ(0, scalar("SELECT active FROM sites WHERE id = (SELECT MAX(id) FROM sites)").toInt());
    EXPECT_EQ(2, StudyIndex::instance()->siteIds().size());
    ASSERT_NE(nullptr, window->dataMgr()->cjsEstimates());
    EXPECT_EQ(reaches - 1, window->dataMgr()->cjsEstimates()->reachCount());
    // Once applied, the panel and the study agree again, so there is nothing left to apply.
    EXPECT_FALSE(panel->applyButton_->isEnabled());
    EXPECT_TRUE(prompter.messages().isEmpty())
        << prompter.messages().join(QLatin1Char('|')).toStdString();
}

// One row of the table: how the study is prepared, the answer waiting for the bins question, and
// which of the two questions must appear.
struct QuestionCase {
    const char* name;
    bool secondTagLifeDataset;
    bool mapBoth;                       // the lots and bins use both tag-life datasets
    QMessageBox::StandardButton answer; // to the bins question, when it is asked
    bool asked;
    // False only where the bins question appears and gets an answer other than Ok.
    bool iterationsAsked;
};

// GoogleTest finds this overload through the argument's type and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const QuestionCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString BinsQuestion =
    QStringLiteral("Not all tag life datasets have been assigned to bins. Continue?");

class CorrectionQuestionTest : public WindowTest,
                               public ::testing::WithParamInterface<QuestionCase> {};

// The bins question comes only when some tag-life dataset is used by no bin; any answer but Ok
// ends the request. The iteration count is asked next; canceling it starts nothing either.
TEST_P(CorrectionQuestionTest, BinsQuestionThenIterations)
{
    const QuestionCase& c = GetParam();
    createWindow(PairedReleaseStudy);
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("app/tag_lives.csv")));
    if (c.secondTagLifeDataset) {
        // The second dataset is a small file of five values written next to the study database. It
        // is closed before the load so that its whole content is on disk when it is read.
        const QString second = QFileInfo(databasePath()).dir().filePath("second_lives.csv");
        QFile file(second);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write("21\n24.5\n27\n30\n33.5\n");
        file.close();
        ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, second)) << output().toStdString();
    }
    ASSERT_TRUE(
        load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
    if (c.mapBoth) {
        // A subquery for the dataset loaded last, pasted into both updates. Moving only the last
        // bin and the last lot to it is enough for the second dataset to count as used.
        const std::string second = "(SELECT MAX(id) FROM tag_life_datasets)";
        exec("UPDATE bins SET tag_life_dataset_id = " + second +
             " WHERE id = (SELECT MAX(id) FROM bins)");
        exec("UPDATE lots SET tag_life_dataset_id = " + second +
             " WHERE id = (SELECT MAX(id) FROM lots)");
    }
    // Both values are read again at the end: a request that went on after the cancel could store
    // another count or clear the estimate flag.
    settings()->setValue(TagLifeBootstrapIterationsKey, 300);
    settings()->setValue(IsEstimateActiveKey, true);
    // The loads above have left their file choices in this list. Without clearing it, the first
    // entry would not be the bins question.
    prompter.asked.clear();
    const QString before = output();

    // The answer is queued in every case. Where no bins question comes it stays unused, so it
    // cannot influence the outcome.
    prompter.buttons.enqueue(c.answer);
    int shownValue = -1;
    // Notes the number the dialog opens with, then cancels it. The -1 survives when the dialog
    // never appears, which is how the check below tells the two outcomes apart.
    prompter.dialogs.enqueue([&shownValue](QDialog* dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(dialog))
            shownValue = input->intValue();
        return int(QDialog::Rejected);
    });
    window->calculateTagCorrectionTable();

    const QStringList messages = prompter.messages();
    EXPECT_EQ(c.asked ? QStringList{BinsQuestion} : QStringList{}, messages);
    if (c.asked) {
        EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked.first().title);
        EXPECT_EQ(QMessageBox::Question, prompter.asked.first().icon);
    }
    EXPECT_EQ(c.iterationsAsked ? 300 : -1, shownValue);
    EXPECT_EQ(c.iterationsAsked ? 1 : 0,
              std::count_if(prompter.asked.begin(), prompter.asked.end(),
                            [](const sorel_test::ScriptedPrompter::Asked& a) {
                                // Dialogs that are executed are recorded under this kind and the
                                // bins question is not: "SecondUnusedNo" expects one message but a
                                // count of 0.
                                return a.kind == QLatin1String("exec");
                            }));
    // Nothing started and nothing changed.
    EXPECT_FALSE(window->runControl()->isWorking());
    // The whole text is compared, so even a single progress line from a started run would fail
    // here.
    EXPECT_EQ(before, output());
    EXPECT_EQ(300, settings()->value(TagLifeBootstrapIterationsKey).toInt());
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
}

// The first and last cases have Cancel queued and still expect the iterations dialog, which shows
// that the bins question was skipped rather than answered. "SecondUnusedOk" is the one case where
// both appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorrectionQuestionTest,
    ::testing::Values(
        QuestionCase{"OneTagLifeDataset", false, false, QMessageBox::Cancel, false, true},
        QuestionCase{"SecondUnusedCanceled", true, false, QMessageBox::Cancel, true, false},
        QuestionCase{"SecondUnusedNo", true, false, QMessageBox::No, true, false},
        QuestionCase{"SecondUnusedOk", true, false, QMessageBox::Ok, true, true},
        QuestionCase{"BothUsed", true, true, QMessageBox::Cancel, false, true}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these suffixes and needs them
        // unique, so the case names are written without spaces.
        return std::string(info.param.name);
    });

} // namespace
