#include "WindowTest.h"

#include "app/window/SorelWindow.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTest>
#include <QTextEdit>

void WindowTest::SetUp()
{
    StudyDbTest::SetUp();
    SorelSettings::instance()->reset(true);
}

void WindowTest::TearDown()
{
    if (window) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isWorking(); }, 60000));
        delete window;
    }
}

void WindowTest::createWindow(int design)
{
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, design);
    window = new SorelWindow(design);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done.")));
}

QString WindowTest::output() const
{
    return window->outputDock()->textEdit()->toPlainText();
}

bool WindowTest::waitForOutput(const QString& line, int count)
{
    return QTest::qWaitFor(
        [&] {
            return !window->isWorking() && output().split(QLatin1Char('\n')).count(line) >= count;
        },
        60000);
}

bool WindowTest::load(int kind, const QString& path, const QString& endLine)
{
    const int before = output().split(QLatin1Char('\n')).count(endLine);
    prompter.files.enqueue(path);
    window->loadDataFile(kind);
    return waitForOutput(endLine, before + 1);
}

QString WindowTest::dataFile(const QString& name)
{
    return QStringLiteral(SOREL_TEST_DATA_DIR "/") + name;
}
