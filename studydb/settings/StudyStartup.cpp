/*
 * Opens the study database at start-up and turns each way this can fail into a message for the
 * user. openStudyDatabase takes the path from the per-user settings, opens the file, and only then
 * attaches the database-stored settings to it. A refusal goes through refusedFile, which separates
 * a file in use from one that must be moved aside; other failures carry the database's own text.
 */
#include "studydb/settings/StudyStartup.h"

#include "framework/db/SqliteDb.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QStringList>

namespace sorel {

namespace {

QString unableToOpen(const QString& path, const QString& why)
{
    return QStringLiteral("Unable to open the study database \"%1\": %2").arg(path, why);
}

// What a file the program will not work on is.
QString whatTheFileIs(const zor::DbManager& db, const QString& dbText)
{
    QStringList tables;
    for (const std::string& table : db.refusedTables())
        tables << QString::fromStdString(table);
    // InUse does not arrive here, since refusedFile answers it first. Only the Damaged text uses
    // dbText; Incomplete and OtherColumns name the tables from refusedTables.
    switch (db.refusal()) {
    case zor::DbManager::Refusal::Damaged:
        return QStringLiteral("the file is damaged.\n") + dbText;
    case zor::DbManager::Refusal::Incomplete:
        return QStringLiteral("the file holds only some of a study's tables; it lacks %1.")
            .arg(tables.join(QStringLiteral(", ")));
    case zor::DbManager::Refusal::OtherColumns:
        return (tables.size() == 1 ? QStringLiteral("the file's table %1 does not have")
                                   : QStringLiteral("the file's tables %1 do not have"))
                   .arg(tables.join(QStringLiteral(", "))) +
               QStringLiteral(" a study's columns; it may be another program's database.");
    case zor::DbManager::Refusal::Foreign:
    default:
        return QStringLiteral("the file holds tables, none of them a study's; it may be another "
                              "program's database.");
    }
}

// A file the program will not work on: what it is, and how to start afresh without losing it.
// A file in use is no fault of the file: it is for the other program to let it go.
QString refusedFile(const QString& path, const zor::DbManager& db, const QString& dbText)
{
    if (db.refusal() == zor::DbManager::Refusal::InUse)
        return unableToOpen(path, QStringLiteral("the study is in use by another program (%1).\n"
                                                 "Close the other program and start this "
                                                 "program again.")
                                      .arg(dbText));
    return unableToOpen(path, whatTheFileIs(db, dbText)) +
           QStringLiteral("\nMove the file aside and start the program again to begin a new "
                          "study.");
}

} // namespace

QString openStudyDatabase()
{
    SorelSettings* settings = SorelSettings::instance();
    const QString path = settings->dbPath(DbNameKey);
    // A path ending in a separator means that the stored file name was empty: dbPath joins the
    // folder, a separator and the name. Both slashes are tested because the separator depends on
    // the platform.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))) {
        const QString error = settings->errorText();
        return error.isEmpty() ? QStringLiteral("Unable to create db path.") : error;
    }
    // This has to come before open, which creates a missing file; afterwards a new study could no
    // longer be told from an existing one.
    if (!zor::DbManager::exists(path.toStdString()))
        settings->reset(false);

    SorelDB* db = SorelDB::instance();
    const int opened = db->open(path.toStdString());
    // The text is copied before tableExists queries the same connection, so that the message
    // describes the opening.
    const QString dbText = QString::fromStdString(db->sqliteDb()->lastErrorText());
    // The refusal is tested ahead of the result code, so a file with a known reason gets the
    // specific advice and not the general message.
    if (db->refusal() != zor::DbManager::Refusal::None)
        return refusedFile(path, *db, dbText);
    // A zero result is not enough: initDbSettings binds the settings to this table, so it must
    // exist.
    if (opened != 0 || !db->sqliteDb()->tableExists(db->model(SettingsTable)))
        return unableToOpen(path, dbText);
    settings->initDbSettings(db->sqliteDb(), db->model(SettingsTable));
    return QString();
}

QString readOnlyStudyNotice()
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    if (!db || !db->isReadOnly())
        return QString();
    return QStringLiteral("The study database \"%1\" is read-only: changes cannot be saved.")
        .arg(SorelSettings::instance()->dbPath(DbNameKey));
}

} // namespace sorel
