/*
 * Runs prepareStart() in a throw-away application folder and checks what it returns, which boxes
 * it shows and what it leaves in the settings. The fixture points APPDATA at a temporary directory
 * and resets the settings before the test body, so the first successful prepareStart() of a test
 * creates the database and a second one finds it there. Queued lambdas in a ScriptedPrompter play
 * the user, and its asked list keeps the boxes in order; answers are queued before the start that
 * needs them.
 */
#include "../../support/ScriptedPrompter.h"
#include "app/startup/DefaultStudyDesignDialog.h"
#include "app/startup/StartUp.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/ReadOnlyFile.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorel;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

// Asked anew at each call instead of being kept, because the folder follows APPDATA, which differs
// from test to test.
QString databasePath()
{
    return zor::ZorSettings::appDataDir(QStringLiteral("Sorel")) + QStringLiteral("/sorel.db");
}

// Each test is a first start: a folder of its own for the study database and an emptied
// per-user store, whatever the tests before it in the process left.
class StartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appData_.isValid());
        previousAppData_ = qgetenv("APPDATA");
        qputenv("APPDATA", appData_.path().toUtf8());
        settings()->reset(true);
    }
    void TearDown() override { qputenv("APPDATA", previousAppData_); }

private:
    QTemporaryDir appData_;
    QByteArray previousAppData_;
};

} // namespace

TEST_F(StartUp, FirstStartCreatesTheDatabaseResetsTheStoreAndAsksForTheDesign)
{
    settings()->setValue(PrevFileKey, QStringLiteral("/data/fish.csv")); // kept
    settings()->setValue(GeomMainWindowKey, QByteArray("geometry"));     // not kept
    ASSERT_FALSE(QFileInfo::exists(databasePath()));

    sorel_test::ScriptedPrompter prompter;
    prompter.dialogs.enqueue([](QDialog* dialog) {
        auto* start = qobject_cast<DefaultStudyDesignDialog*>(dialog);
        EXPECT_NE(nullptr, start);
        EXPECT_EQ(QStringLiteral("1.5.3"), start->version());
        EXPECT_EQ(2, start->selectedDesign());
        EXPECT_TRUE(start->findChild<QRadioButton*>("tripleReleaseRadio_")->isChecked());
        EXPECT_TRUE(start->askEachTime());
        // Picks a design other than the preselected 2, so the checks below can tell the dialog's
        // answer (prepareStart() returns 0) from the stored setting (still 2).
        start->setDesign(0);
        start->findChild<QCheckBox*>("showDialogCheckBox_")->setChecked(false);
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(0, prepareStart());
    EXPECT_TRUE(QFileInfo::exists(databasePath()));
    ASSERT_EQ(1, prompter.asked.size());
    EXPECT_EQ(QStringLiteral("DefaultStudyDesignDialog"), prompter.asked[0].text);
    EXPECT_FALSE(settings()->value(ShowStudyDesignDialogKey).toBool());
    EXPECT_EQ(QStringLiteral("/data/fish.csv"), settings()->stringValue(PrevFileKey));
    EXPECT_TRUE(settings()->value(GeomMainWindowKey).toByteArray().isEmpty());
    // The window, not the start, writes the chosen design.
    EXPECT_EQ(2, settings()->value(StudyTypeKey).toInt());

    // The next start goes straight on with the stored design.
    settings()->setValue(StudyTypeKey, PairedReleaseStudy);
    // The cleared check box was stored by the first start, so no second dialog comes up: the
    // result is the stored paired design, 1, and the count of boxes stays at 1.
    EXPECT_EQ(1, prepareStart());
    EXPECT_EQ(1, prompter.asked.size());
}

TEST_F(StartUp, QuitEndsTheStartAndKeepsTheDialogSetting)
{
    sorel_test::ScriptedPrompter prompter;
    prompter.dialogs.enqueue([](QDialog* dialog) {
        // Switches the setting off and then rejects, which shows that a dialog left by Quit writes
        // nothing back: the key still reads true afterwards.
        qobject_cast<DefaultStudyDesignDialog*>(dialog)->setAskEachTime(false);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(QuitStart, prepareStart());
    EXPECT_TRUE(settings()->value(ShowStudyDesignDialogKey).toBool());
}

TEST_F(StartUp, AnUncreatableDatabaseFolderIsNamedAndEndsTheProgram)
{
    QTemporaryDir dir;
    // A plain file stands where the application folder should be. No directory can be made beneath
    // a file, so creating the database folder is bound to fail.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QByteArray appData = qgetenv("APPDATA");
    qputenv("APPDATA", blocker.toUtf8());
    sorel_test::ScriptedPrompter prompter;
    EXPECT_EQ(FailedStart, prepareStart());
    // Put back before the assertions, since a failing ASSERT leaves the test at once.
    qputenv("APPDATA", appData);
    ASSERT_EQ(1, prompter.messages().size());
    EXPECT_EQ(QMessageBox::Critical, prompter.asked[0].icon);
    EXPECT_TRUE(prompter.messages().first().contains(blocker + QStringLiteral("/ZOR/Sorel")))
        << prompter.messages().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(blocker + QStringLiteral("/ZOR")));
}

// A read-only study is said to be so once, in a warning box before the design is asked for and
// the window is built; the start goes on.
TEST_F(StartUp, AReadOnlyStudyIsToldOnceBeforeAnyWork)
{
    sorel_test::ScriptedPrompter prompter;
    prompter.dialogs.enqueue([](QDialog*) { return int(QDialog::Accepted); });
    ASSERT_EQ(2, prepareStart());
    ASSERT_EQ(1, prompter.asked.size()); // the first start's design dialog, no warning
    // Makes the second start's result, 1, differ from the first one's 2 although both dialogs are
    // accepted unchanged.
    settings()->setValue(StudyTypeKey, PairedReleaseStudy);
    prompter.dialogs.enqueue([](QDialog*) { return int(QDialog::Accepted); });

    int design = 0;
    {
        // The block limits the guard's life to the second start alone.
        sorel_test::ReadOnlyFile readOnly(databasePath());
        design = prepareStart();
    }

    EXPECT_EQ(1, design);
    // Entry 0 is the first start's dialog, entry 1 the warning and entry 2 the second start's
    // dialog, which proves the warning comes first.
    ASSERT_EQ(3, prompter.asked.size());
    EXPECT_EQ(QMessageBox::Warning, prompter.asked[1].icon);
    EXPECT_EQ(QStringLiteral("Sorel"), prompter.asked[1].title);
    EXPECT_EQ(QStringLiteral("The study database \"") + databasePath() +
                  QStringLiteral("\" is read-only: changes cannot be saved."),
              prompter.asked[1].text);
    EXPECT_EQ(QStringLiteral("DefaultStudyDesignDialog"), prompter.asked[2].text);
}
