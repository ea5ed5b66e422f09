#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <utility>

namespace zor {

// One change of the settings table, as the database store's statements make it.
struct SettingChange {
    enum Kind {
        Set,        // the row (key, position) replaced by one holding value
        RemoveLike, // the rows whose key is LIKE key
        RemoveTail  // the rows whose key starts with key, at positions after position
    };
    Kind kind = Set;
    QString key;
    int position = 0;
    QString value;

    // Whether the change alters the row (key, position).
    bool touches(const QString& rowKey, int rowPosition) const;
};

// The rows of the settings table as (key, position) -> value, changed and searched the way
// SQLite changes and searches the table: keys compare exactly, LIKE patterns as SQLite's LIKE
// does ("%" any run of characters, "_" any one, ASCII letters in either case).
class SettingRows {
public:
    // A row that is already there is kept: the table's first row of a key and position is
    // the one its reads find.
    void add(const QString& key, int position, const QVariant& value);
    void apply(const SettingChange& change);

    // Invalid when there is no row.
    QVariant value(const QString& key, int position) const;
    // The number of distinct positions among the rows whose key is LIKE pattern.
    int countPositions(const QString& pattern) const;

    static bool like(const QString& pattern, const QString& text);

private:
    std::map<std::pair<QString, int>, QVariant> rows_;
};

} // namespace zor
