#include "framework/db/SqliteBinder.h"

#include "framework/db/SqliteQuery.h"

#include <charconv>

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
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = '\0';
    return statement_->bindText(position, text);
}

int SqliteBinder::bindDouble(int position, double value)
{
    // The general form with 15 significant digits is C's "%.15g", the text the toolkit's
    // QString::number(value, 'g', 15) gives (checked by this library's tests), without a
    // string made per value.
    if (value == 0.0)
        return statement_->bindText(position, "0"); // the toolkit writes -0 as 0 too
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text - 1, value, std::chars_format::general, 15).ptr;
    *end = '\0';
    return statement_->bindText(position, text);
}

} // namespace zor
