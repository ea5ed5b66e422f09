// The shared test main must isolate every test process from the real user.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(TestEnvironment, HomeAndAppDataArePrivateTemporaryFolders)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_TRUE(home.startsWith(QDir::tempPath())) << home.toStdString();
    EXPECT_TRUE(qEnvironmentVariable("APPDATA").startsWith(home));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(home));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(home));
    EXPECT_FALSE(qEnvironmentVariableIsSet("USERPROFILE"));
}

TEST(TestEnvironment, RunsOffscreenInUtc)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
              QStringLiteral("1970-01-01 00:00"));
}
