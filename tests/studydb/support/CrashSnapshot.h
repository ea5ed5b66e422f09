#pragma once

#include "InsertHook.h"

#include <QString>
#include <QVariant>

#include <string>

namespace zor {
class SqliteDb;
}

// What a crash at one moment of a write would leave of the study database: when the first row
// that matches a trigger condition is written on the connection, the database file and its
// rollback journal are copied as they stand on disk. Opening the copy then recovers it as
// SQLite recovers a crashed database, rolling back any transaction that had not committed.
//
// The trigger is a temporary one (it lives with the connection, not in the file) that calls a
// function of this object; the copy is taken once.
class CrashSnapshot {
public:
    // table: the table whose inserts are watched; when: an SQL condition on NEW (empty: any
    // row). The copy goes to folder (which must exist).
    CrashSnapshot(zor::SqliteDb* db, const QString& databasePath, const QString& folder,
                  const std::string& table, const std::string& when = std::string());

    bool taken() const { return hook_.fired(); }
    // Cell (0, 0) of a query on the recovered copy; invalid without a copy or a row.
    QVariant scalar(const std::string& sql) const;
    // Every row of the query on the recovered copy, the columns of each row joined by ",",
    // the rows by "\n".
    QString rows(const std::string& sql) const;

private:
    // Copies the database file and its journal.
    void take();

    QString databasePath_;
    QString copyPath_;
    InsertHook hook_;
};
