/*
 * Keeps a list of study file paths under one key of the per-user settings, and tests, adds or
 * removes the open study's own path in it. studyPath supplies that path, and writeMarked stores a
 * changed list and reports whether it reached the file. Paths of other studies pass through a
 * change untouched.
 */
#include "studydb/queries/StaleCorrectionTables.h"

#include "framework/db/SqliteDb.h"
#include "studydb/schema/SorelDB.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <mutex>

namespace sorel {

namespace {

// The per-user key: the paths of the study files whose tables are marked.
const QString MarkedStudiesKey = QStringLiteral("stale_correction_tables");

QString studyPath()
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    if (!db)
        return QString();
    // The connection's mutex is held while its handle is read, because these calls may come from
    // any thread.
    std::lock_guard<zor::ConnectionMutex> hold(db->mutex());
    return QFileInfo(db->handle().databaseName()).absoluteFilePath();
}

// Writes the marked studies to the file at once; whether it took them.
bool writeMarked(QSettings& store, const QStringList& studies)
{
    // With the last study gone the key itself is removed, not kept as an empty list.
    if (studies.isEmpty())
        store.remove(MarkedStudiesKey);
    else
        store.setValue(MarkedStudiesKey, studies);
    // QSettings may delay its writes, so the status is asked only after sync has forced this one
    // out.
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace

bool StaleCorrectionTables::isMarked()
{
    return QSettings().value(MarkedStudiesKey).toStringList().contains(studyPath());
}

bool StaleCorrectionTables::mark()
{
    QSettings store;
    QStringList studies = store.value(MarkedStudiesKey).toStringList();
    const QString study = studyPath();
    if (studies.contains(study))
        return true;
    studies << study;
    return writeMarked(store, studies);
}

bool StaleCorrectionTables::unmark()
{
    QSettings store;
    QStringList studies = store.value(MarkedStudiesKey).toStringList();
    if (studies.removeAll(studyPath()) == 0)
        return true;
    return writeMarked(store, studies);
}

} // namespace sorel
