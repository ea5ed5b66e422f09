#include "studydb/settings/StudyStartup.h"

#include "framework/db/SqliteDb.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

QString openStudyDatabase()
{
    SorelSettings* settings = SorelSettings::instance();
    const QString path = settings->dbPath(DbNameKey);
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) {
        const QString error = settings->errorText();
        return error.isEmpty() ? QStringLiteral("Unable to create db path.") : error;
    }
    if (!zor::DbManager::exists(path.toStdString()))
        settings->reset(false);

    SorelDB* db = SorelDB::instance();
    if (db->open(path.toStdString()) != 0 || !db->sqliteDb()->tableExists(db->model(SettingsTable)))
        return QStringLiteral("Unable to open the study database \"%1\": %2")
            .arg(path, QString::fromStdString(db->sqliteDb()->lastErrorText()));
    settings->initDbSettings(db->sqliteDb(), db->model(SettingsTable));
    return QString();
}

} // namespace sorel
