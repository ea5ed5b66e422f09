#pragma once

#include <QSqlQuery>

#include <mutex>
#include <string>

namespace zor {

class SqliteDb;

// The rows of one SELECT, read once in order straight from the statement: for reads of many
// rows, where a TableData would copy the whole result and build a record per value. Holds the
// connection's lock while it lives, so the caller reads the rows and lets it go before using
// the database again on another thread.
class RowCursor {
public:
    // Runs sql at once; a failure is recorded on db and leaves no rows.
    RowCursor(SqliteDb* db, const std::string& sql);

    bool isValid() const { return valid_; }
    // Steps to the next row; false after the last.
    bool next();
    // Values of the current row.
    int intValue(int column) const;
    double doubleValue(int column) const;

private:
    std::unique_lock<std::recursive_mutex> lock_;
    QSqlQuery query_;
    bool valid_ = false;
};

} // namespace zor
