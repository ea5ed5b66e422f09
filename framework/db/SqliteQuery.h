#pragma once

#include "framework/db/ConnectionMutex.h"

#include <QSqlError>

#include <mutex>
#include <string>

struct sqlite3_stmt;

namespace zor {

class SqliteDb;

// The result of a step that ran the statement.
constexpr int SQL_DONE = 101;

// A prepared statement with 1-based positional binds, in the manner of SQLite's call
// interface: prepare, bind, step, reset. Every operation returns the statement's own
// error type (0 none; step gives SQL_DONE in place of 0); a failure is also kept as the
// connection's last error, so SqliteDb::lastErrorText() names it; the errors are those the
// toolkit's driver gives. Runs on SQLite's own interface over the connection's handle, so a
// row costs no conversion of its values. Used on the thread that created it, within one
// function.
class SqliteQuery {
public:
    // db null: the process's connection (SqliteDb::defaultDb()).
    explicit SqliteQuery(SqliteDb* db = nullptr);
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    ~SqliteQuery();

    SqliteDb* database() const { return db_; }
    // Moves the statement to another connection; what was prepared is dropped.
    void setDatabase(SqliteDb* db);

    int prepare(const std::string& sql);

    // Positions start at 1; a position outside the statement's placeholders, or a bind
    // without a prepared statement, fails.
    int bindText(int position, const char* text);
    int bindString(int position, const std::string& text);
    int bindInt(int position, int value);
    int bindDouble(int position, double value);
    int bindNull(int position);

    // Runs the prepared statement with the bound values.
    int step();
    // The connection's lock: a caller that binds and steps many rows may hold it across a
    // row, so that each operation's own lock is only a recount.
    ConnectionMutex& mutex() const;
    // Releases the result so that the statement can run again; bound values stay.
    int reset();
    // Row id of the row the last step inserted.
    int lastInsertId() const;
    // Error type of the last operation.
    int errorCode() const { return errorCode_; }

private:
    // Checks that a value can be bound at position; 0 when it can.
    int checkBind(int position);
    // Records SQLite's result code of a bind.
    int bound(int code);
    int fail(const QSqlError& error, int fallback);
    void release();

    SqliteDb* db_;
    sqlite3_stmt* statement_ = nullptr;
    int placeholders_ = 0;
    // Stepped since the last reset: a bind resets first.
    bool stepped_ = false;
    int errorCode_ = 0;
};

} // namespace zor
