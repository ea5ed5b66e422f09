// Shared main of every test binary: a QApplication on the offscreen platform,
// in UTC and the C locale, with a private temporary home and private system
// configuration and data folders, so that no test reads or writes a real user's
// settings, study database or documents, nor depends on the machine's locale or
// system-wide settings.
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <ostream>

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QDir::toNativeSeparators(value).toUtf8());
}

// The private home goes at exit, after the static settings objects have written their files at
// their destruction: removed at the end of main it would be made again by those writes and left.
QByteArray privateHome;

void removePrivateHome()
{
    QDir(QString::fromLocal8Bit(privateHome)).removeRecursively();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();
    // Numbers and dates in fixtures and messages are written and read the same
    // way on every machine.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    qunsetenv("LANGUAGE");
    std::setlocale(LC_ALL, "C");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/sorel-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    home.setAutoRemove(false);
    const QString root = home.path();
    privateHome = root.toLocal8Bit();
    std::atexit(removePrivateHome);
    for (const char* sub : {"config", "data", "cache", "runtime", "appdata", "Documents",
                            "system-config", "system-data"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    setEnv("HOME", root);
    setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    // No system-wide settings (a machine's /etc/xdg/ZOR/Sorel.conf) reach a test.
    setEnv("XDG_CONFIG_DIRS", root + QStringLiteral("/system-config"));
    setEnv("XDG_DATA_DIRS", root + QStringLiteral("/system-data"));
    setEnv("APPDATA", root + QStringLiteral("/appdata"));
    qunsetenv("USERPROFILE");
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QApplication app(argc, argv);
    // The application object sets the process locale from the environment.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zor.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
