#include "framework/db/TableData.h"

#include "framework/db/SqliteDb.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace zor {

using Lock = std::lock_guard<ConnectionMutex>;

TableData::TableData() = default;

TableData::TableData(const std::string& sql)
{
    setQuery(QString::fromStdString(sql));
}

TableData::TableData(SqliteDb* db, const std::string& sql)
{
    setQuery(db, QString::fromStdString(sql));
}

TableData::~TableData()
{
    release();
}

void TableData::release()
{
    if (!db_)
        return;
    // Finalising the statement touches the connection. The model is left on a query of no
    // driver (clear() would give it a new statement of the connection's), so that the base
    // class's destructor, which runs after the lock is given up, touches nothing shared.
    Lock lock(db_->mutex());
    QSqlQueryModel::setQuery(QSqlQuery(static_cast<QSqlResult*>(nullptr)));
}

void TableData::setQuery(const QString& sql)
{
    setQuery(SqliteDb::defaultDb(), sql);
}

void TableData::setQuery(SqliteDb* db, const QString& sql, const QVariantList& values)
{
    release();
    rows_ = -1;
    columns_ = 0;
    db_ = db;
    if (!db)
        return;
    Lock lock(db->mutex());
    QSqlQuery select(db->handle());
    select.setForwardOnly(false);
    bool ran = false;
    if (values.isEmpty()) {
        ran = select.exec(sql);
    } else if (select.prepare(sql)) {
        for (const QVariant& value : values)
            select.addBindValue(value);
        ran = select.exec();
    }
    if (!ran) {
        db->recordError(select.lastError());
        return;
    }
    columns_ = select.record().count();
    // The driver reports no sizes: the last row's position gives the count.
    rows_ = select.last() ? select.at() + 1 : -1;
    select.first();
    QSqlQueryModel::setQuery(select);
    while (canFetchMore())
        fetchMore();
}

QVariant TableData::value(int row, int column) const
{
    if (!db_ || row < 0 || row >= rows_ || column < 0 || column >= columns_)
        return QVariant();
    Lock lock(db_->mutex());
    return record(row).value(column);
}

QString TableData::stringValue(int row, int column) const
{
    return value(row, column).toString();
}

int TableData::intValue(int row, int column) const
{
    return value(row, column).toInt();
}

double TableData::doubleValue(int row, int column) const
{
    return value(row, column).toDouble();
}

} // namespace zor
