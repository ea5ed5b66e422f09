/*
 * Copies a database file and its rollback journal at the moment a chosen row is inserted, as a
 * crash would leave them on disk. Queries then open the copy, where SQLite recovers from the
 * journal, and show what would have survived.
 */
#include "CrashSnapshot.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace {

// Runs one statement on the copy (a connection of its own, which recovers the copy's journal
// first) and hands each row to the receiver.
template <typename Receive>
bool readCopy(const QString& path, const std::string& sql, Receive receive)
{
    sqlite3* copy = nullptr;
    // Recovery writes to the copy, hence read-write. Without the create flag a missing copy is an
    // error and not a new empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &copy, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and it must be closed.
        sqlite3_close(copy);
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(copy, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            receive(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_close(copy);
    return true;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("NULL");
}

} // namespace

CrashSnapshot::CrashSnapshot(zor::SqliteDb* db, const QString& databasePath, const QString& folder,
                             const std::string& table, const std::string& when)
    : databasePath_(databasePath),
      copyPath_(QDir(folder).filePath(QStringLiteral("crash_copy.db"))),
      hook_(db, table, when, [this] { take(); })
{
}

void CrashSnapshot::take()
{
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
        // QFile::copy does not overwrite, and a leftover journal must not be paired with a newer
        // copy.
        QFile::remove(copyPath_ + suffix);
        if (QFile::exists(databasePath_ + suffix))
            QFile::copy(databasePath_ + suffix, copyPath_ + suffix);
    }
}

QVariant CrashSnapshot::scalar(const std::string& sql) const
{
    QVariant value;
    if (taken())
        readCopy(copyPath_, sql, [&](sqlite3_stmt* statement) {
            // Keeps the first row's value; it stays invalid if there is no row or no snapshot.
            if (!value.isValid())
                value = columnText(statement, 0);
        });
    return value;
}

QString CrashSnapshot::rows(const std::string& sql) const
{
    QStringList lines;
    if (taken())
        readCopy(copyPath_, sql, [&](sqlite3_stmt* statement) {
            // Rows (1, NULL) and (2, x) come out as "1,NULL" and "2,x" on separate lines.
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                columns << columnText(statement, c);
            lines << columns.join(QLatin1Char(','));
        });
    return lines.join(QLatin1Char('\n'));
}
