/*
 * Keeps a table's schema and writes SQL text from it, without running any. setColumns() fills two
 * parallel lists of names and types, which the lookups read behind a bounds check and the builders
 * combine with the table name. The column count comes from the constructor and is not tied to the
 * length of the lists, so a model needs its columns set before its insert text is built.
 */
#include "framework/db/DbModel.h"

#include "framework/db/SqliteDb.h"

#include <sstream>
#include <stdexcept>

namespace zor {

namespace {

QSqlDatabase connectionOf(SqliteDb* db)
{
    if (!db)
        db = SqliteDb::defaultDb();
    return db ? db->handle() : QSqlDatabase();
}

} // namespace

DbModel::DbModel(const std::string& tableName, int columnCount, SqliteDb* db)
    : QSqlTableModel(nullptr, connectionOf(db)), tableName_(tableName), columnCount_(columnCount)
{
}

DbModel::~DbModel() = default;

void DbModel::setColumns(int count, const std::string names[], const std::string types[])
{
    for (int i = 0; i < count; ++i) {
        names_.push_back(names[i]);
        types_.push_back(types[i]);
    }
}

void DbModel::setColumns(int count, const char* const names[], const char* const types[])
{
    for (int i = 0; i < count; ++i) {
        names_.emplace_back(names[i]);
        types_.emplace_back(types[i]);
    }
}

void DbModel::checkIndex(int i) const
{
    // Names and types are appended in pairs, so a check against the names covers both lists.
    if (i < 0 || i >= static_cast<int>(names_.size()))
        throw std::out_of_range("Index out of range");
}

std::string DbModel::columnName(int i) const
{
    checkIndex(i);
    return names_[i];
}

std::string DbModel::columnType(int i) const
{
    checkIndex(i);
    return types_[i];
}

std::string DbModel::qualifiedColumnName(int i) const
{
    return "`" + tableName_ + "`.`" + columnName(i) + "`";
}

std::string DbModel::quotedColumnName(int i) const
{
    return "`" + columnName(i) + "`";
}

std::string DbModel::selectSql(const std::vector<int>& order, const std::string& where) const
{
    std::ostringstream sql;
    sql << "SELECT * FROM " << tableName_ << " ";
    // The condition goes in unchanged and without its WHERE, which is added here.
    if (!where.empty())
        sql << "WHERE " << where << " ";
    if (!order.empty()) {
        sql << "ORDER BY ";
        // For columns a, b and c, the order {2, 0} gives "ORDER BY c, a".
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0)
                sql << ", ";
            sql << columnName(order[i]);
        }
    }
    return sql.str();
}

std::string DbModel::selectSqlOrdered(const std::vector<int>& order) const
{
    return selectSql(order, std::string());
}

std::string DbModel::selectAllSql() const
{
    return selectSql({}, std::string());
}

std::string DbModel::insertSqlNoId() const
{
    // With column 0 left out, SQLite assigns the id itself when that column is an INTEGER PRIMARY
    // KEY.
    return insertSql(1);
}

std::string DbModel::insertSql(int first) const
{
    std::ostringstream sql;
    sql << "INSERT INTO " << tableName_ << " (";
    for (int i = first; i < columnCount_; ++i) {
        if (i > first)
            sql << ", ";
        sql << quotedColumnName(i);
    }
    sql << ")  VALUES (";
    // This loop must cover the same range as the one above, or SQLite rejects the statement: for
    // columns id, a and b with first 1, two names need two placeholders.
    for (int i = first; i < columnCount_; ++i) {
        if (i > first)
            sql << ", ";
        sql << "?";
    }
    sql << ")";
    return sql.str();
}

std::string DbModel::deleteSql(const std::string& where) const
{
    std::string sql = "DELETE FROM " + tableName_ + " ";
    // Without a condition the statement deletes all rows of the table.
    if (!where.empty())
        sql += "WHERE " + where + " ";
    return sql;
}

} // namespace zor
