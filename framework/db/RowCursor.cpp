#include "framework/db/RowCursor.h"

#include "framework/db/SqliteDb.h"

#include <QSqlError>
#include <QString>
#include <QVariant>

namespace zor {

RowCursor::RowCursor(SqliteDb* db, const std::string& sql)
    : lock_(db->mutex()), query_(db->handle())
{
    query_.setForwardOnly(true);
    valid_ = query_.exec(QString::fromStdString(sql));
    if (!valid_)
        db->recordError(query_.lastError());
}

bool RowCursor::next()
{
    return valid_ && query_.next();
}

int RowCursor::intValue(int column) const
{
    return query_.value(column).toInt();
}

double RowCursor::doubleValue(int column) const
{
    return query_.value(column).toDouble();
}

} // namespace zor
