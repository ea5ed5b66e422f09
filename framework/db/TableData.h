#pragma once

#include <QSqlQueryModel>
#include <QString>
#include <QVariant>

#include <string>

namespace zor {

class SqliteDb;

// The read-only result of one SELECT, created on the caller's stack. rows() is -1, not 0,
// when the SELECT matches nothing or fails; columns() is the SELECT's column count (also
// for an empty result; 0 after a failure). Both are 0 before any query.
class TableData : public QSqlQueryModel {
    Q_OBJECT

public:
    TableData();
    // Runs sql at once on the process's connection (SqliteDb::defaultDb()).
    explicit TableData(const std::string& sql);
    TableData(SqliteDb* db, const std::string& sql);
    ~TableData() override;

    void setQuery(const QString& sql);
    // values are bound to the SELECT's '?' placeholders in order.
    void setQuery(SqliteDb* db, const QString& sql, const QVariantList& values = QVariantList());

    int rows() const { return rows_; }
    int columns() const { return columns_; }

    // Invalid outside the result; the typed getters then give 0 or an empty text.
    QVariant value(int row, int column) const;
    QString stringValue(int row, int column) const;
    int intValue(int row, int column) const;
    double doubleValue(int row, int column) const;

private:
    void release();

    SqliteDb* db_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
};

} // namespace zor
