#include "reports/export/UnwrittenFilesBox.h"

#include "framework/mainwindow/Prompter.h"
#include "tests/support/ScriptedPrompter.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace sorel;

namespace {

// The files of a multi-run that wrote into a folder it could not: one a report per group.
QStringList multiRunFiles(int count)
{
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << QStringLiteral("/home/researcher/Documents/Sorel/Spring survey 2024/"
                                "multirun_Hatchery_Net_Group%1_ModeledCum.rtf")
                     .arg(i + 1);
    return files;
}

// The height of the box the program shows for the prompt, laid out on screen.
int shownHeight(QMessageBox& box)
{
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    return box.frameGeometry().height();
}

} // namespace

// The box names at most ten files, counts the others and holds the whole list in its details;
// a list it names whole has no details. Last, in the text and the details, comes the system's
// reason for the first failure, when there is one.
TEST(UnwrittenFilesBox, NamesTheFirstTenFilesAndCountsTheOthers)
{
    const QString why = QStringLiteral("Why the first could not be written: Read-only file system");
    const struct {
        int files;
        QString countLine;
        QString reason;
    } cases[] = {{1, QString(), QString()},
                 {1, QString(), QStringLiteral("Read-only file system")},
                 {10, QString(), QString()},
                 {10, QString(), QStringLiteral("Read-only file system")},
                 {11, QStringLiteral("... and 1 more."), QString()},
                 {11, QStringLiteral("... and 1 more."), QStringLiteral("Read-only file system")},
                 {45, QStringLiteral("... and 35 more."), QString()},
                 {45, QStringLiteral("... and 35 more."), QStringLiteral("Read-only file system")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        SCOPED_TRACE(c.reason.toStdString());
        const QStringList files = multiRunFiles(c.files);
        sorel_test::ScriptedPrompter prompter;
        showUnwrittenFiles(nullptr, files, c.reason);
        ASSERT_EQ(1, prompter.asked.size());
        const auto& asked = prompter.asked.first();
        EXPECT_EQ(QStringLiteral("message"), asked.kind);
        EXPECT_EQ(QMessageBox::Critical, asked.icon);
        EXPECT_EQ(QStringLiteral("Report Generator"), asked.title);
        QStringList lines =
            QStringList{QStringLiteral("These files could not be written:")} + files.mid(0, 10);
        if (!c.countLine.isEmpty())
            lines << c.countLine;
        QStringList details = files;
        if (!c.reason.isEmpty()) {
            lines << why;
            details << why;
        }
        EXPECT_EQ(lines.join(QLatin1Char('\n')), asked.text);
        EXPECT_EQ(c.files > 10 ? details.join(QLatin1Char('\n')) : QString(), asked.details);
    }
}

// The box of 45 files fits a screen 900 pixels high, its details shown or not.
TEST(UnwrittenFilesBox, TheBoxOfALongListFitsAScreenNinehundredPixelsHigh)
{
    // A message box wraps its text at most 960 pixels wide on a 1440 by 900 screen and at the
    // screen's width on one up to 1024 wide: laid out here it wraps at least as much.
    ASSERT_LE(QGuiApplication::primaryScreen()->availableGeometry().width(), 960);
    sorel_test::ScriptedPrompter prompter;
    showUnwrittenFiles(nullptr, multiRunFiles(45), QStringLiteral("Read-only file system"));
    ASSERT_EQ(1, prompter.asked.size());
    const auto& asked = prompter.asked.first();
    const std::unique_ptr<QMessageBox> box =
        zor::DialogPrompter::messageBox(nullptr, asked.icon, asked.title, asked.text, asked.details,
                                        QMessageBox::Ok, QMessageBox::Ok, Qt::PlainText);
    EXPECT_EQ(asked.details, box->detailedText());
    EXPECT_LE(shownHeight(*box), 900);

    QAbstractButton* showDetails = nullptr;
    for (QAbstractButton* button : box->buttons())
        if (box->buttonRole(button) == QMessageBox::ActionRole)
            showDetails = button;
    ASSERT_NE(nullptr, showDetails);
    showDetails->click();
    EXPECT_LE(shownHeight(*box), 900);
}
