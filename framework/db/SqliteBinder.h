#pragma once

#include <QString>

namespace zor {

class SqliteQuery;

// Binds a row of values by 1-based position, each as text: SQLite's column affinity
// stores numbers bound this way as numbers. Each returns the bind's error type.
class SqliteBinder {
public:
    explicit SqliteBinder(SqliteQuery* statement);

    int bindString(int position, const QString& value);
    int bindInt(int position, int value);
    // Shortest of fixed and exponent notation, at most 15 significant digits.
    int bindDouble(int position, double value);

private:
    SqliteQuery* statement_;
};

} // namespace zor
