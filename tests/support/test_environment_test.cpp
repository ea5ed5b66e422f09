// The shared test main must isolate every test process from the real user.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Reads back, from inside a running test binary, the process state that main in test_main.cpp sets
// up before RUN_ALL_TESTS: environment variables, Qt's paths and settings, platform, time zone,
// locales and the QString printer. The tests change none of it, so they can run in any order.
// Paths are compared by prefix because the home folder's name ends in random characters.
TEST(TestEnvironment, HomeAndAppDataArePrivateTemporaryFolders)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_TRUE(home.startsWith(QDir::tempPath())) << home.toStdString();
    EXPECT_TRUE(qEnvironmentVariable("APPDATA").startsWith(home));
    EXPECT_TRUE(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(home));
    EXPECT_TRUE(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(home));
    EXPECT_FALSE(qEnvironmentVariableIsSet("USERPROFILE"));
}

TEST(TestEnvironment, RunsOffscreenInUtc)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // The conversion uses local time, so midnight appears only if the zone is UTC; at UTC+1 it
    // would read 01:00.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(0).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
              QStringLiteral("1970-01-01 00:00"));
}

// CTest also runs this binary under a right-to-left locale with a system-wide
// settings file in XDG_CONFIG_DIRS: neither may reach a test.
TEST(TestEnvironment, NumbersAreWrittenInTheCLocale)
{
    EXPECT_EQ(QLocale().name(), QStringLiteral("C"));
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("C"));
    EXPECT_EQ(QLocale().textDirection(), Qt::LeftToRight);
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1234.5"));
    char text[32];
    // snprintf follows the C library's locale, not QLocale; a decimal-comma locale left by
    // QApplication would give "0,25".
    std::snprintf(text, sizeof text, "%.2f", 0.25);
    EXPECT_EQ(std::string(text), "0.25");
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

TEST(TestEnvironment, SystemWideSettingsDoNotReachTests)
{
    const QString home = qEnvironmentVariable("HOME");
    EXPECT_TRUE(qEnvironmentVariable("XDG_CONFIG_DIRS").startsWith(home));
    EXPECT_TRUE(qEnvironmentVariable("XDG_DATA_DIRS").startsWith(home));
    // This list holds the system-wide folders as well as the writable one.
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        EXPECT_TRUE(dir.startsWith(home)) << dir.toStdString();
    QSettings settings;
    EXPECT_FALSE(settings.contains(QStringLiteral("planted")));
    // allKeys also includes keys from fallback files, so a system-wide file would show up here.
    EXPECT_TRUE(settings.allKeys().isEmpty());
}

TEST(TestEnvironment, FailuresPrintQtStringsAsText)
{
    // The quotes come from PrintTo, which writes UTF-8, so the narrow literal must be UTF-8 too.
    EXPECT_EQ(::testing::PrintToString(QStringLiteral("Release \u00e9 1")), "\"Release \u00e9 1\"");
}
