/*
 * Runs one prepared statement at a time directly on SQLite's C interface, over the handle that the
 * SqliteDb owns. The usual path is prepare, then binds, then step, repeated with new values for
 * further rows. The statement pointer is registered with the connection, which may finalize and
 * null it on closing, so the code tests it again after taking the lock in several places. Failures
 * go through one function that sets the statement's own code and passes the error on to the
 * connection. Whether a step has happened since the last reset decides if the next bind must reset
 * first.
 */
#include "framework/db/SqliteQuery.h"

#include "framework/db/SqliteDb.h"

#include <sqlite3.h>

namespace zor {

namespace {

using Lock = std::lock_guard<ConnectionMutex>;

QSqlError usageError(const QString& text)
{
    return QSqlError(QString(), text, QSqlError::StatementError);
}

} // namespace

// With no database given and no default one alive, db_ stays null; prepare then returns the
// connection error and nothing can be bound or stepped.
SqliteQuery::SqliteQuery(SqliteDb* db) : db_(db ? db : SqliteDb::defaultDb())
{
}

SqliteQuery::~SqliteQuery()
{
    release();
}

void SqliteQuery::release()
{
    if (!statement_)
        return;
    Lock lock(db_->mutex());
    if (statement_) { // unless the connection closed and finalized it meanwhile
        // Unregistering and finalizing happen under one lock, so the connection can't finalize the
        // same statement a second time.
        db_->unregisterStatement(&statement_);
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
    placeholders_ = 0;
    stepped_ = false;
}

void SqliteQuery::setDatabase(SqliteDb* db)
{
    if (db == db_)
        return;
    // Must come before db_ changes: the old statement is locked and unregistered through the
    // connection that made it.
    release();
    db_ = db;
}

// Needs a database: db_ is dereferenced without a test.
ConnectionMutex& SqliteQuery::mutex() const
{
    return db_->mutex();
}

int SqliteQuery::fail(const QSqlError& error, int fallback)
{
    QSqlError kept = error;
    // An error without a type would read as success, so it is rebuilt with the fallback type and
    // the same texts.
    if (kept.type() == QSqlError::NoError)
        kept = QSqlError(error.driverText(), error.databaseText(),
                         static_cast<QSqlError::ErrorType>(fallback));
    errorCode_ = SqliteDb::failureType(kept, fallback);
    if (db_)
        db_->recordError(kept);
    return errorCode_;
}

int SqliteQuery::prepare(const std::string& sql)
{
    if (!db_)
        return errorCode_ = QSqlError::ConnectionError;
    release();
    Lock lock(db_->mutex());
    sqlite3* native = db_->nativeHandle();
    if (!native) {
        db_->handle(); // keeps the reason the connection did not open as the last error
        return fail(QSqlError(QString(), QString::fromStdString(db_->lastErrorText()),
                              QSqlError::ConnectionError),
                    QSqlError::ConnectionError);
    }
    // SQLite compiles only the first statement and points tail at the rest. For "DELETE FROM a;
    // DELETE FROM b" the tail is " DELETE FROM b", which is refused below; after "DELETE FROM a; "
    // only white space remains, which passes.
    const char* tail = nullptr;
    const int code = sqlite3_prepare_v2(native, sql.c_str(), static_cast<int>(sql.size()) + 1,
                                        &statement_, &tail);
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return fail(
            db_->nativeError("Unable to execute statement", QSqlError::StatementError, code),
            QSqlError::StatementError);
    }
    if (tail && !QString::fromUtf8(tail).trimmed().isEmpty()) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return fail(db_->nativeError("Unable to execute multiple statements at a time",
                                     QSqlError::StatementError, SQLITE_MISUSE),
                    QSqlError::StatementError);
    }
    if (!statement_) // only white space or a comment: nothing to run
        return fail(usageError(QStringLiteral("Unable to execute statement")),
                    QSqlError::StatementError);
    db_->registerStatement(&statement_);
    // This is the highest valid bind position: "VALUES (?, ?, ?)" gives 3, so checkBind accepts 1
    // to 3.
    placeholders_ = sqlite3_bind_parameter_count(statement_);
    return errorCode_ = 0;
}

int SqliteQuery::checkBind(int position)
{
    if (!statement_)
        return fail(usageError(QStringLiteral("No statement is prepared.")),
                    QSqlError::StatementError);
    if (position < 1 || position > placeholders_)
        return fail(usageError(QStringLiteral("Bind position %1 is out of range.").arg(position)),
                    QSqlError::StatementError);
    // Only the first bind after a step resets. Resetting keeps earlier values, so a loop may bind
    // just the positions that change between rows.
    if (stepped_) {
        // SQLite binds only before a run: values bound after a step are for the next one.
        Lock lock(db_->mutex());
        if (statement_)
            sqlite3_reset(statement_);
        stepped_ = false;
    }
    return 0;
}

// Callers hold the connection's lock across the bind and this call, so the message read here
// belongs to that bind.
int SqliteQuery::bound(int code)
{
    if (code != SQLITE_OK)
        return fail(db_->nativeError("Unable to bind parameters", QSqlError::StatementError, code),
                    QSqlError::StatementError);
    return errorCode_ = 0;
}

int SqliteQuery::bindText(int position, const char* text)
{
    if (const int failed = checkBind(position))
        return failed;
    Lock lock(db_->mutex());
    // A null text binds NULL, as a null string always has.
    return bound(text ? sqlite3_bind_text(statement_, position, text, -1, SQLITE_TRANSIENT)
                      : sqlite3_bind_null(statement_, position));
}

int SqliteQuery::bindString(int position, const std::string& text)
{
    if (const int failed = checkBind(position))
        return failed;
    Lock lock(db_->mutex());
    // The length is passed, so a zero byte inside the text doesn't end it. SQLITE_TRANSIENT makes
    // SQLite take its own copy, so the caller's string may change or die before the step.
    return bound(sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT));
}

int SqliteQuery::bindInt(int position, int value)
{
    if (const int failed = checkBind(position))
        return failed;
    Lock lock(db_->mutex());
    return bound(sqlite3_bind_int(statement_, position, value));
}

int SqliteQuery::bindDouble(int position, double value)
{
    if (const int failed = checkBind(position))
        return failed;
    Lock lock(db_->mutex());
    return bound(sqlite3_bind_double(statement_, position, value));
}

int SqliteQuery::bindNull(int position)
{
    if (const int failed = checkBind(position))
        return failed;
    Lock lock(db_->mutex());
    return bound(sqlite3_bind_null(statement_, position));
}

int SqliteQuery::step()
{
    if (!statement_)
        return fail(usageError(QStringLiteral("No statement is prepared.")),
                    QSqlError::StatementError);
    Lock lock(db_->mutex());
    // Each run starts afresh, whether or not the last one was reset.
    sqlite3_reset(statement_);
    const int code = sqlite3_step(statement_);
    stepped_ = true;
    // A first row counts as success just like completion; its values are not read, and the
    // statement stays on it until a reset.
    if (code != SQLITE_DONE && code != SQLITE_ROW) {
        // The reset returns the failed step's result code again and ends the run, so the statement
        // can be stepped anew.
        const int reset = sqlite3_reset(statement_);
        return fail(db_->nativeError("Unable to fetch row", QSqlError::ConnectionError, reset),
                    QSqlError::StatementError);
    }
    // After success errorCode() gives 0 although the call itself returns SQL_DONE, so callers
    // compare the result with SQL_DONE, not with 0.
    errorCode_ = 0;
    return SQL_DONE;
}

int SqliteQuery::reset()
{
    if (statement_) {
        Lock lock(db_->mutex());
        if (statement_)
            sqlite3_reset(statement_);
        stepped_ = false;
    }
    // SQLite's reset result is ignored because it would only repeat a failure that step has
    // already reported.
    return errorCode_ = 0;
}

int SqliteQuery::lastInsertId() const
{
    if (!statement_)
        return 0;
    Lock lock(db_->mutex());
    sqlite3* native = db_->nativeHandle();
    // SQLite keeps this id per connection, not per statement, so read it before anything else
    // inserts there, or hold mutex() from the step on.
    return native ? static_cast<int>(sqlite3_last_insert_rowid(native)) : 0;
}

} // namespace zor
