/*
 * Exercises the panel where a user ticks reports, picks an output folder and asks for the files.
 * The panel works on a selection model and starts from the folder, dataset and ticks held in the
 * settings. Pressing its button emits a file prefix, joined from folder and dataset name, and
 * writes the choices back if they changed. The scripted prompter answers the folder dialog, so no
 * window waits for a user.
 */
#include "reports/output/OutputSelectionModel.h"
#include "reports/output/ReportSelectionWidget.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/studydb/support/StudyDbTest.h"
#include "tests/support/ScriptedPrompter.h"

#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorel;

namespace {

class ReportSelection : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        set(StudyTypeKey, PairedReleaseStudy);
        set(TagLifeCorrectionsDisabledKey, false);
        set(SelectedOutputSingleKey, QString());
        set(ReportsDirectoryKey, QStringLiteral("/out"));
        // Two dots in the name tell the cut at the first dot, chinook, from a cut at the last,
        // chinook.2024.
        dataset = addDataset(QStringLiteral("chinook.2024.csv"));
        set(CurrentDatsetKey, dataset);
    }
    static void set(int key, const QVariant& value) { SorelSettings::instance()->setValue(key, value); }
    int dataset = -1;
};

} // namespace

TEST_F(ReportSelection, PrefixIsTheFolderAndTheDatasetNameUpToItsFirstDot)
{
    OutputSelectionModelSingle model;
    ReportSelectionWidget panel(&model);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Output Report Selection"));
    EXPECT_EQ(panel.createReportsButton()->text(), QStringLiteral("Create Reports"));
    EXPECT_EQ(panel.doneButton()->text(), QStringLiteral("Done"));
    QSignalSpy requested(&panel, &ReportSelectionWidget::exportRequested);
    panel.createReportsButton()->click();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested[0][0].toString(), QStringLiteral("/out/chinook"));

    panel.ui.directoryLineEdit->clear();
    // The joining slash stays even when the folder field is empty.
    EXPECT_EQ(panel.prefix(), QStringLiteral("/chinook"));

    // A new current dataset reaches the panel through the model.
    set(CurrentDatsetKey, addDataset(QStringLiteral("steelhead")));
    // update() announces the new dataset and the panel takes its name from there. A name without a
    // dot is used whole.
    model.update();
    EXPECT_EQ(panel.prefix(), QStringLiteral("/steelhead"));
}

// A dataset name from an input file cannot lead the files out of the chosen folder.
TEST_F(ReportSelection, DatasetNameInThePrefixIsMadeSafe)
{
    set(CurrentDatsetKey, addDataset(QStringLiteral("up/river\\bank.csv")));
    OutputSelectionModelSingle model;
    ReportSelectionWidget panel(&model);
    // The forward and the back slash each become an underscore, and the ending is cut at the dot.
    EXPECT_EQ(panel.prefix(), QStringLiteral("/out/up_river_bank"));
}

TEST_F(ReportSelection, TicksAndFolderAreStoredOnlyWhenReportsAreCreatedAfterAChange)
{
    OutputSelectionModelSingle model;
    ReportSelectionWidget panel(&model);
    EXPECT_FALSE(panel.isChanged());
    {
        // No answer is queued, so the dialog ends as cancelled and neither the folder nor the
        // changed flag may move.
        sorel_test::ScriptedPrompter prompter; // cancelled folder dialog
        panel.ui.directoryToolButton->click();
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Select Output Directory"));
    }
    EXPECT_FALSE(panel.isChanged());
    EXPECT_EQ(panel.ui.directoryLineEdit->text(), QStringLiteral("/out"));
    {
        sorel_test::ScriptedPrompter prompter;
        // The queued path is what the folder dialog returns.
        prompter.files.enqueue(QStringLiteral("/chosen"));
        panel.ui.directoryToolButton->click();
    }
    EXPECT_TRUE(panel.isChanged());
    model.setData(model.index(0, 0, model.index(0, 0)), Qt::Checked, Qt::CheckStateRole);
    panel.createReportsButton()->click();
    EXPECT_FALSE(panel.isChanged());
    EXPECT_EQ(SorelSettings::instance()->value(ReportsDirectoryKey).toString(), QStringLiteral("/chosen"));
    EXPECT_TRUE(SorelSettings::instance()->value(SelectedOutputSingleKey).toString().startsWith("1:"));

    // Nothing changed since: a second press stores nothing.
    set(ReportsDirectoryKey, QStringLiteral("/elsewhere"));
    // The setting was altered without the panel knowing. Had this press stored the folder again,
    // /chosen would have replaced /elsewhere.
    panel.createReportsButton()->click();
    EXPECT_EQ(SorelSettings::instance()->value(ReportsDirectoryKey).toString(), QStringLiteral("/elsewhere"));
}

TEST_F(ReportSelection, AStoredSelectionIsShownAndMarksThePanelChanged)
{
    set(SelectedOutputSingleKey, QStringLiteral("0:1:"));
    OutputSelectionModelSingle model;
    ReportSelectionWidget panel(&model);
    // Ticks loaded from the settings count as a change, unlike the empty selection in the test
    // above.
    EXPECT_TRUE(panel.isChanged());
    // The second digit belongs to the second leaf of the first group. The text is shorter than the
    // tree, which leaves the remaining leaves unticked.
    EXPECT_EQ(model.data(model.index(1, 0, model.index(0, 0)), Qt::CheckStateRole).toInt(), 2);
}
