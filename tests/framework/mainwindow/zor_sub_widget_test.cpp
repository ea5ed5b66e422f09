// The sub-widget base: a panel that overrides nothing, and the save-file
// question for plot images and report files.
#include "framework/mainwindow/ZorSubWidget.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using zor::ZorSubWidget;

namespace {

struct SeenDialog {
    bool shown = false;
    QString caption;
    QString directory;
    QStringList selectedFiles;
    QStringList nameFilters;
    bool saving = false;
};

// Answers the next modal file dialog: records what it offers, then lets
// `answer` accept or reject it. Polls, so it also ends a dialog opened late.
SeenDialog answerFileDialog(const std::function<void()>& ask,
                            const std::function<void(QFileDialog*)>& answer)
{
    SeenDialog seen;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        seen.shown = true;
        seen.caption = dialog->windowTitle();
        seen.directory = dialog->directory().absolutePath();
        seen.selectedFiles = dialog->selectedFiles();
        seen.nameFilters = dialog->nameFilters();
        seen.saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        answer(dialog);
    });
    timer.start();
    ask();
    return seen;
}

} // namespace

TEST(ZorSubWidget, ABarePanelDoesNothing)
{
    ZorSubWidget panel;
    EXPECT_EQ(panel.parent(), nullptr);
    EXPECT_EQ(panel.doneButton(), nullptr);
    EXPECT_EQ(panel.extraWidget(), nullptr);
    panel.loadDataset(3);
    panel.updateWidget();
    panel.print(nullptr);
    EXPECT_TRUE(panel.savePlot(QStringLiteral("base"), 600, 400).isEmpty());
}

TEST(ZorSubWidget, UnknownKindReturnsEmptyWithoutADialog)
{
    ZorSubWidget panel;
    QString result = QStringLiteral("unset");
    const SeenDialog seen =
        answerFileDialog([&] { result = panel.getSaveFileName(2, QStringLiteral("/tmp/name")); },
                         [](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(seen.shown);
    EXPECT_TRUE(result.isEmpty());
}

TEST(ZorSubWidget, PlotNameOpensInTheFolderOfTheDefaultName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZorSubWidget panel;
    QString result = QStringLiteral("unset");
    const SeenDialog seen = answerFileDialog(
        [&] { result = panel.getSaveFileName(0, dir.filePath(QStringLiteral("study_Mixing"))); },
        [](QFileDialog* dialog) { dialog->reject(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Save Plot"));
    EXPECT_TRUE(seen.saving);
    EXPECT_EQ(seen.directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen.selectedFiles, QStringList{dir.filePath(QStringLiteral("study_Mixing.png"))});
    EXPECT_EQ(seen.nameFilters, QStringList{QStringLiteral("Images (*.png)")});
    EXPECT_TRUE(result.isEmpty()); // cancelled
}

TEST(ZorSubWidget, ReportNameIsReturnedAsChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ZorSubWidget panel;
    const QString chosen = dir.filePath(QStringLiteral("other name"));
    QString result;
    const SeenDialog seen = answerFileDialog(
        [&] { result = panel.getSaveFileName(1, dir.filePath(QStringLiteral("study_Cjs"))); },
        [&](QFileDialog* dialog) {
            dialog->selectFile(chosen);
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides it
        });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Save Report"));
    EXPECT_EQ(seen.selectedFiles, QStringList{dir.filePath(QStringLiteral("study_Cjs.rtf"))});
    EXPECT_EQ(seen.nameFilters, QStringList{QStringLiteral("Rich Text Format (*.rtf)")});
    EXPECT_EQ(result, chosen); // no extension appended
}
