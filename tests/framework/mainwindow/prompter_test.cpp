/*
 * Puts a scripted prompter in the place of the dialog one and asks it four kinds of prompt: a
 * question, a file name, a text and a whole dialog. Answers come from queues that have to be
 * filled before the call they serve, and the calls are recorded in asked in the order they were
 * made. The inner scope ends the script's life, after which zor::prompter() must return the
 * earlier object again.
 */
#include "framework/mainwindow/Prompter.h"
#include "tests/support/ScriptedPrompter.h"

#include <QDialog>
#include <gtest/gtest.h>

TEST(Prompter, InstalledPrompterAnswersAndTheDialogPrompterComesBack)
{
    // Fetched before the script exists, so that the last check can compare addresses.
    zor::Prompter* dialogs = &zor::prompter();
    {
        sorel_test::ScriptedPrompter scripted;
        EXPECT_EQ(&zor::prompter(), &scripted);
        scripted.buttons.enqueue(QMessageBox::Yes);
        scripted.files.enqueue(QStringLiteral("/tmp/x.csv"));
        EXPECT_EQ(zor::prompter().question(nullptr, QStringLiteral("T"), QStringLiteral("Sure?"),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
                  QMessageBox::Yes);
        EXPECT_EQ(zor::prompter().openFileName(nullptr, QStringLiteral("Load Data File"),
                                               QString(), QString()),
                  QStringLiteral("/tmp/x.csv"));
        // Nothing queued: the prompt is recorded and cancelled rather than shown.
        bool ok = true;
        EXPECT_TRUE(zor::prompter().text(nullptr, QStringLiteral("Name"), QStringLiteral("L"),
                                         QString(), &ok).isEmpty());
        EXPECT_FALSE(ok);
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Study Design"));
        // The handler plays the user: it receives the dialog passed to exec(), and the object name
        // it sets proves that it ran.
        scripted.dialogs.enqueue([](QDialog* d) { d->setObjectName(QStringLiteral("seen")); return int(QDialog::Accepted); });
        EXPECT_EQ(zor::prompter().exec(&dialog), QDialog::Accepted);
        EXPECT_EQ(dialog.objectName(), QStringLiteral("seen"));
        // The unanswered text prompt counts too, as entry 2. The indexing below needs all four
        // entries.
        ASSERT_EQ(scripted.asked.size(), 4);
        EXPECT_EQ(scripted.asked[0].text, QStringLiteral("Sure?"));
        EXPECT_EQ(scripted.asked[1].kind, QStringLiteral("open"));
        EXPECT_EQ(scripted.asked[3].title, QStringLiteral("Study Design"));
    }
    EXPECT_EQ(&zor::prompter(), dialogs);
}
