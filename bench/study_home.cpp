/*
 * Prepares the environment, settings names and database of a benchmark; the folders must be
 * redirected before anything looks up a settings path.
 */
#include "study_home.h"

#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SorelSettings.h"

#include <QCoreApplication>
#include <QFile>

namespace bench {

void isolateUserFolders(const QString& root)
{
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA"})
        qputenv(name, QFile::encodeName(root));
}

void setProgramNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("ZOR"));
    QCoreApplication::setApplicationName(QStringLiteral("Sorel"));
}

bool openStudyDatabase(const QString& path)
{
    if (SorelDB::instance()->open(path.toStdString()) != 0)
        return false;
    // Needs the open to have succeeded, because it takes the handle and the settings-table model
    // from that database.
    SorelSettings::instance()->initDbSettings(SorelDB::instance()->sqliteDb(),
                                              SorelDB::instance()->model(sorel::SettingsTable));
    return true;
}

} // namespace bench
