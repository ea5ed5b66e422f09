/*
 * Runs one SELECT through SQLite's C interface and hands out its rows. The constructor takes the
 * connection's lock, prepares the statement and makes the first step at once, so that a failure to
 * run shows before any row is asked for. next() first hands over that row and then steps on, and
 * the value methods read whichever row the statement stands on.
 */
#include "framework/db/RowCursor.h"

#include "framework/db/SqliteDb.h"

#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

#include <stdexcept>

namespace zor {

namespace {

// A text of at most nine digits, with an optional leading minus: read directly; anything else
// goes through the toolkit's reading.
bool plainInt(const unsigned char* text, int length, int* value)
{
    const bool negative = length > 0 && text[0] == '-';
    const int digits = length - (negative ? 1 : 0);
    // Nine digits always fit an int (999999999), while ten may not (9999999999).
    if (digits < 1 || digits > 9)
        return false;
    // For "-15" the loop starts at index 1 and result goes 1, 15; the sign is applied at the end.
    // value is written only on success.
    int result = 0;
    for (int i = negative ? 1 : 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = negative ? -result : result;
    return true;
}

QString columnText(sqlite3_stmt* statement, int column)
{
    // The text is fetched before its length, because this call may convert the value and the byte
    // count must be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

} // namespace

RowCursor::RowCursor(SqliteDb* db, const std::string& sql) : db_(db), lock_(db->mutex())
{
    sqlite3* native = db->nativeHandle();
    if (!native) {
        db->handle(); // keeps the reason the connection did not open as the last error
        failed_ = true;
        errorText_ = db->lastErrorText();
        return;
    }
    const int prepared = sqlite3_prepare_v2(native, sql.c_str(), static_cast<int>(sql.size()) + 1,
                                            &statement_, nullptr);
    // A text that is empty or only a comment prepares without an error but gives no statement, so
    // the pointer is tested too.
    if (prepared != SQLITE_OK || !statement_) {
        fail("Unable to execute statement", QSqlError::StatementError, prepared);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return;
    }
    // The address is registered, not the value: when the connection closes, SqliteDb finalizes the
    // statement and sets this member to null.
    db->registerStatement(&statement_);
    const int stepped = sqlite3_step(statement_);
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
        // sqlite3_reset gives back the error code of the step that failed.
        fail("Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(statement_));
        return;
    }
    valid_ = true;
    pendingRow_ = stepped == SQLITE_ROW;
}

void RowCursor::fail(const char* description, QSqlError::ErrorType type, int code)
{
    const QSqlError error = db_->nativeError(description, type, code);
    db_->recordError(error);
    failed_ = true;
    errorText_ = error.databaseText().toStdString();
    valid_ = false;
}

void RowCursor::throwIfFailed() const
{
    if (failed_)
        throw std::runtime_error(errorText_);
}

RowCursor::~RowCursor()
{
    // A null pointer means there is nothing left to finalize. The lock is a member, so it is let
    // go only after this body has run.
    if (statement_) {
        db_->unregisterStatement(&statement_);
        sqlite3_finalize(statement_);
    }
}

bool RowCursor::next()
{
    // Closing the connection clears statement_ but not valid_, so both are tested.
    if (!valid_ || !statement_)
        return false;
    // With two rows, the first call takes the row the constructor stepped to, the second steps to
    // row two, and the third meets SQLITE_DONE and returns false.
    if (pendingRow_) {
        pendingRow_ = false;
        return true;
    }
    const int stepped = sqlite3_step(statement_);
    if (stepped == SQLITE_ROW)
        return true;
    // valid_ must end here: a further step after SQLITE_DONE would run the statement again from
    // the start.
    if (stepped == SQLITE_DONE)
        valid_ = false;
    else
        fail("Unable to fetch row", QSqlError::ConnectionError, sqlite3_reset(statement_));
    return false;
}

int RowCursor::intValue(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return static_cast<int>(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        // A real number is rounded, not cut off: 2.5 gives 3.
        return static_cast<int>(qRound64(sqlite3_column_double(statement_, column)));
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(statement_, column);
        int value = 0;
        if (plainInt(text, sqlite3_column_bytes(statement_, column), &value))
            return value;
        // Text that is no whole number, such as "12abc", gives 0 here.
        return columnText(statement_, column).toInt();
    }
    default:
        return 0;
    }
}

double RowCursor::doubleValue(int column) const
{
    switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(statement_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement_, column);
    case SQLITE_TEXT:
        return columnText(statement_, column).toDouble();
    default:
        return 0.0;
    }
}

} // namespace zor
