#pragma once

#include "framework/db/ConnectionMutex.h"

#include <QSqlError>

#include <mutex>
#include <string>

struct sqlite3_stmt;

namespace zor {

class SqliteDb;

// The rows of one SELECT, read once in order straight from SQLite's statement on the
// connection's handle: for reads of many rows, where a TableData would copy the whole result
// and build a record per value. Values read as the toolkit's driver gives them. Holds the
// connection's lock while it lives, so the caller reads the rows and lets it go before using
// the database again on another thread.
//
// A statement that fails, when it runs or at any later step, ends the rows; the failure is
// recorded on db and failed() tells it, so that a caller never takes the rows read before it
// for the whole result.
class RowCursor {
public:
    // Runs sql at once; a failure is recorded on db and leaves no rows.
    RowCursor(SqliteDb* db, const std::string& sql);
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;
    ~RowCursor();

    bool isValid() const { return valid_; }
    // Steps to the next row; false after the last, and at a failure.
    bool next();
    // Whether the statement failed; errorText() is then the database's text of the failure.
    bool failed() const { return failed_; }
    const std::string& errorText() const { return errorText_; }
    // Throws std::runtime_error with errorText() when the statement failed: for a reader whose
    // rows are of no use unless all of them were read.
    void throwIfFailed() const;
    // Values of the current row: a number as it is stored, a text read as a number the way
    // QString::toInt/toDouble read it, NULL as 0.
    int intValue(int column) const;
    double doubleValue(int column) const;

private:
    void fail(const char* description, QSqlError::ErrorType type, int code);

    SqliteDb* db_;
    std::unique_lock<ConnectionMutex> lock_;
    sqlite3_stmt* statement_ = nullptr;
    bool valid_ = false;
    // The statement's first row, stepped to when it ran and not yet taken by next().
    bool pendingRow_ = false;
    bool failed_ = false;
    std::string errorText_;
};

} // namespace zor
