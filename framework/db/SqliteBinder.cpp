#include "framework/db/SqliteBinder.h"

#include "framework/db/SqliteQuery.h"

namespace zor {

SqliteBinder::SqliteBinder(SqliteQuery* statement) : statement_(statement)
{
}

int SqliteBinder::bindString(int position, const QString& value)
{
    return statement_->bindString(position, value.toStdString());
}

int SqliteBinder::bindInt(int position, int value)
{
    return bindString(position, QString::number(value));
}

int SqliteBinder::bindDouble(int position, double value)
{
    return bindString(position, QString::number(value, 'g', 15));
}

} // namespace zor
