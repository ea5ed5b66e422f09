// The sub-widget base: a panel that overrides nothing, and the save-file
// question for plot images and report files.
#include "framework/mainwindow/ZorSubWidget.h"

#include "tests/support/ScriptedPrompter.h"

#include <gtest/gtest.h>

using zor::ZorSubWidget;

namespace {

// Also records the proposed name and the filter of each save choice.
struct SavePrompter : sorel_test::ScriptedPrompter {
    // Each question adds one entry to both lists, in the order asked, so an entry here matches the
    // entry of asked at the same index.
    QStringList proposed;
    QStringList filters;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        proposed << dir;
        filters << filter;
        // The base still records the question in asked and takes its reply from files. With files
        // empty the reply is empty, which stands for a cancelled dialog.
        return ScriptedPrompter::saveFileName(parent, caption, dir, filter);
    }
};

} // namespace

TEST(ZorSubWidget, ABarePanelDoesNothing)
{
    ZorSubWidget panel;
    EXPECT_EQ(panel.parent(), nullptr);
    EXPECT_EQ(panel.doneButton(), nullptr);
    EXPECT_EQ(panel.extraWidget(), nullptr);
    // The base versions need no dataset, printer or child widget: print accepts a null printer and
    // savePlot answers with an empty name.
    panel.loadDataset(3);
    panel.updateWidget();
    panel.print(nullptr);
    EXPECT_TRUE(panel.savePlot(QStringLiteral("base"), 600, 400).isEmpty());
}

TEST(ZorSubWidget, UnknownKindReturnsEmptyWithoutADialog)
{
    SavePrompter prompter;
    // An answer is queued on purpose: if a dialog did open, its reply would make the result
    // non-empty.
    prompter.files << QStringLiteral("/tmp/chosen");
    ZorSubWidget panel;
    // Kind 0 asks for a plot image and kind 1 for a report; 2 belongs to neither.
    EXPECT_TRUE(panel.getSaveFileName(2, QStringLiteral("/tmp/name")).isEmpty());
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST(ZorSubWidget, PlotNameProposesTheDefaultNameAsPng)
{
    SavePrompter prompter;
    ZorSubWidget panel;
    EXPECT_TRUE(
        panel.getSaveFileName(0, QStringLiteral("/data/study_Mixing")).isEmpty()); // cancelled
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Save Plot"));
    EXPECT_EQ(prompter.proposed, QStringList{QStringLiteral("/data/study_Mixing.png")});
    EXPECT_EQ(prompter.filters, QStringList{QStringLiteral("Images (*.png)")});
}

TEST(ZorSubWidget, ReportNameIsReturnedAsChosen)
{
    SavePrompter prompter;
    prompter.files << QStringLiteral("/data/other name");
    ZorSubWidget panel;
    // The suffix goes into the proposal alone: .rtf is added to the name offered, while the reply
    // comes back unchanged.
    EXPECT_EQ(panel.getSaveFileName(1, QStringLiteral("/data/study_Cjs")),
              QStringLiteral("/data/other name")); // no extension appended
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].kind, QStringLiteral("save"));
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Save Report"));
    EXPECT_EQ(prompter.proposed, QStringList{QStringLiteral("/data/study_Cjs.rtf")});
    EXPECT_EQ(prompter.filters, QStringList{QStringLiteral("Rich Text Format (*.rtf)")});
}
