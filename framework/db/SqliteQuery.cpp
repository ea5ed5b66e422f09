#include "framework/db/SqliteQuery.h"

#include "framework/db/SqliteDb.h"

#include <QSqlQuery>

namespace zor {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Number of '?' placeholders outside quoted texts and identifiers.
int countPlaceholders(const std::string& sql)
{
    int count = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"' || c == '`') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if (c == '?') {
            ++count;
        }
    }
    return count;
}

} // namespace

SqliteQuery::SqliteQuery(SqliteDb* db) : db_(db ? db : SqliteDb::defaultDb())
{
}

SqliteQuery::~SqliteQuery()
{
    release();
}

void SqliteQuery::release()
{
    if (!query_)
        return;
    Lock lock(db_->mutex());
    query_.reset();
    prepared_ = false;
    placeholders_ = 0;
}

void SqliteQuery::setDatabase(SqliteDb* db)
{
    if (db == db_)
        return;
    release();
    db_ = db;
}

int SqliteQuery::fail(const QSqlError& error, int fallback)
{
    QSqlError kept = error;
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
    query_ = std::make_unique<QSqlQuery>(db_->handle());
    if (!query_->prepare(QString::fromStdString(sql)))
        return fail(query_->lastError(), QSqlError::StatementError);
    prepared_ = true;
    placeholders_ = countPlaceholders(sql);
    return errorCode_ = 0;
}

int SqliteQuery::bind(int position, const QVariant& value)
{
    if (!prepared_)
        return fail(QSqlError(QString(), QStringLiteral("No statement is prepared."),
                              QSqlError::StatementError),
                    QSqlError::StatementError);
    if (position < 1 || position > placeholders_)
        return fail(QSqlError(QString(),
                              QStringLiteral("Bind position %1 is out of range.").arg(position),
                              QSqlError::StatementError),
                    QSqlError::StatementError);
    Lock lock(db_->mutex());
    query_->bindValue(position - 1, value);
    return errorCode_ = 0;
}

int SqliteQuery::bindText(int position, const char* text)
{
    return bind(position, text ? QString::fromUtf8(text) : QString());
}

int SqliteQuery::bindString(int position, const std::string& text)
{
    return bind(position, QString::fromStdString(text));
}

int SqliteQuery::bindInt(int position, int value)
{
    return bind(position, value);
}

int SqliteQuery::bindDouble(int position, double value)
{
    return bind(position, value);
}

int SqliteQuery::bindNull(int position)
{
    return bind(position, QVariant(QVariant::Double));
}

int SqliteQuery::step()
{
    if (!prepared_)
        return fail(QSqlError(QString(), QStringLiteral("No statement is prepared."),
                              QSqlError::StatementError),
                    QSqlError::StatementError);
    Lock lock(db_->mutex());
    if (!query_->exec())
        return fail(query_->lastError(), QSqlError::StatementError);
    errorCode_ = 0;
    return SQL_DONE;
}

int SqliteQuery::reset()
{
    if (query_) {
        Lock lock(db_->mutex());
        query_->finish();
    }
    return errorCode_ = 0;
}

int SqliteQuery::lastInsertId() const
{
    if (!query_)
        return 0;
    Lock lock(db_->mutex());
    return query_->lastInsertId().toInt();
}

} // namespace zor
