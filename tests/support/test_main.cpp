// Shared main of every test binary: a QApplication on the offscreen platform,
// in UTC, with a private temporary home so that no test reads or writes a real
// user's settings, study database or documents.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QDir::toNativeSeparators(value).toUtf8());
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    tzset();

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/sorel-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "runtime", "appdata", "Documents"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    setEnv("HOME", root);
    setEnv("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
    setEnv("XDG_DATA_HOME", root + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
    setEnv("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    setEnv("APPDATA", root + QStringLiteral("/appdata"));
    qunsetenv("USERPROFILE");
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zor.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
