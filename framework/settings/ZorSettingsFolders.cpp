// ZorSettings' user folders.
#include "framework/settings/ZorSettings.h"

#include <QDir>
#include <QStandardPaths>

namespace zor {

QString ZorSettings::getEnv(const char* name)
{
    return qEnvironmentVariable(name);
}

// The base folder is APPDATA, or else "Application Data" below USERPROFILE, or else Qt's generic
// data location. "ZOR" is added to whichever was taken, so an empty name gives the ZOR folder
// itself. With APPDATA unset, USERPROFILE at C:\Users\x and the name "logs", the result is
// C:\Users\x\Application Data\ZOR\logs. The path is only composed here; no folder is created.
QString ZorSettings::appDataDir(const QString& name)
{
    const QString separator = QDir::separator();
    QString dir = getEnv("APPDATA");
    if (dir.isEmpty()) {
        const QString profile = getEnv("USERPROFILE");
        dir = profile.isEmpty()
                  ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                  : profile + separator + QStringLiteral("Application Data");
    }
    dir += separator + QStringLiteral("ZOR");
    if (!name.isEmpty())
        dir += separator + name;
    return dir;
}

QString ZorSettings::documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString ZorSettings::documentsDir(const QString& name)
{
    const QString separator = QDir::separator();
    QString dir = documentsFolder() + separator + QStringLiteral("ZOR");
    if (!name.isEmpty())
        dir += separator + name;
    return dir;
}

} // namespace zor
