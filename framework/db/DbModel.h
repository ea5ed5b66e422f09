#pragma once

#include <QList>
#include <QSqlTableModel>

#include <string>
#include <vector>

namespace zor {

class SqliteDb;

// A table model that knows its own schema (table name, declared column count, column
// names and SQL types) and builds the program's SQL texts from it. Column 0 is the id
// column. The toolkit base is never given a table and never selects.
//
// A table model of the application is declared as
//     class XModel : public zor::DbModel {
//     public:
//         XModel() : DbModel("x", 3) { setColumns(3, names, types); }
//     };
// where names and types are two parallel constant arrays. Without a connection
// argument the model is built on the connection that holds the process's default
// connection (SqliteDb::defaultDb(), the study database once DbManager::open has
// registered it), which this opens when it was not used yet. Models built before any
// connection exists still serve their schema and SQL builders.
class DbModel : public QSqlTableModel {
    Q_OBJECT

public:
    DbModel(const std::string& tableName, int columnCount, SqliteDb* db = nullptr);
    ~DbModel() override;

    // Appends names[0..count-1] and types[0..count-1] to the column lists.
    void setColumns(int count, const std::string names[], const std::string types[]);
    void setColumns(int count, const char* const names[], const char* const types[]);

    const std::string& tableName() const { return tableName_; }
    int declaredColumnCount() const { return columnCount_; }

    // Column lookups throw std::out_of_range ("Index out of range") for an index outside
    // the column names.
    std::string columnName(int i) const;
    std::string columnType(int i) const;
    // `table`.`column`
    std::string qualifiedColumnName(int i) const;
    // `column`
    std::string quotedColumnName(int i) const;

    // "SELECT * FROM t " ["WHERE w "] ["ORDER BY a, b"]
    virtual std::string selectSql(const std::vector<int>& order, const std::string& where) const;
    virtual std::string selectSqlOrdered(const std::vector<int>& order) const;
    virtual std::string selectAllSql() const;
    // The insert text of columns 1..n-1.
    virtual std::string insertSqlNoId() const;
    // "INSERT INTO t (`a`, `b`)  VALUES (?, ?)" over columns first..n-1.
    virtual std::string insertSql(int first) const;
    // "DELETE FROM t " ["WHERE w "]
    virtual std::string deleteSql(const std::string& where) const;

    virtual int columnTotal() const { return 0; }
    // Columns indexed when the table is created.
    virtual QList<int> indexColumns() const { return {}; }
    // Called after DbManager::resetTables has re-created the table.
    virtual void onTableReset() {}

private:
    void checkIndex(int i) const;

    std::string tableName_;
    int columnCount_;
    std::vector<std::string> names_;
    std::vector<std::string> types_;
};

} // namespace zor
