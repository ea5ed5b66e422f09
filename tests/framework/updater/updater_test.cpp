// With an updater beside the program, the window starts it once with
// "/silent", offers "Check for updates" above a separator above "About", and
// hands it arguments directly, never through a shell.
#include "framework/mainwindow/ZorMainWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using zor::ZorMainWindow;

namespace {

// The log the stand-in updater appends its arguments to.
class UpdaterLog {
public:
    UpdaterLog() : m_path(m_dir.filePath(QStringLiteral("updater.log")))
    {
        qputenv("SOREL_TEST_UPDATER_LOG", QFile::encodeName(m_path));
    }

    // Waits (bounded) until the log holds the given number of lines.
    QStringList waitForLines(int count) const
    {
        QElapsedTimer timer;
        timer.start();
        QStringList lines;
        while (timer.elapsed() < 60000) {
            lines = read();
            if (lines.size() >= count)
                break;
            QTest::qWait(10);
        }
        return lines;
    }

    QStringList read() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

} // namespace

TEST(Updater, StartedSilentlyAtConstructionAndOnRequest)
{
    const QString updater =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("updater"));
    ASSERT_TRUE(QFile::exists(updater)) << "the build puts the stand-in beside the test";
    UpdaterLog log;

    auto* window = new ZorMainWindow(nullptr, "Sorel");
    EXPECT_TRUE(window->isUpdaterPresent());
    EXPECT_EQ(window->updaterPath(), updater);
    EXPECT_EQ(log.waitForLines(1), QStringList{"/silent"});

    QMenu* help = window->menu(ZorMainWindow::HelpMenu);
    EXPECT_EQ(actionTexts(help), (QStringList{"Check for updates", "--", "About"}));
    help->actions().first()->trigger(); // also while the first may still run
    EXPECT_EQ(log.waitForLines(2), (QStringList{"/silent", "/checknow"}));
    delete window;
}

TEST(Updater, ArgumentsReachItUntouchedByAnyShell)
{
    UpdaterLog log;
    ZorMainWindow window(nullptr, "Sorel");
    ASSERT_EQ(log.waitForLines(1), QStringList{"/silent"});
    const QString marker = QDir(log.dir()).filePath(QStringLiteral("injected"));
    const QString hostile = QStringLiteral("x; touch ") + marker + QStringLiteral(" $(id)");
    window.runUpdater({hostile});
    EXPECT_EQ(log.waitForLines(2), (QStringList{"/silent", hostile}));
    EXPECT_FALSE(QFile::exists(marker));
}
