#pragma once

#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zor {

class DbModel;
class SqliteDb;

// Owner of the connection and of the table models registered by integer id. A derived
// class registers its models in createModels(), which open() calls once the connection
// is registered (so the models are built on it). Operations that need the connection
// return -1 (or an empty map, or do nothing) before open().
class DbManager {
public:
    DbManager();
    DbManager(const DbManager&) = delete;
    DbManager& operator=(const DbManager&) = delete;
    // Deletes every model, then closes and deletes the connection.
    virtual ~DbManager();

    // Registers the connection (made on first use); 0 on success, after which the
    // models are created and the missing tables with them.
    int open(const std::string& path);
    // Whether a database file exists and can be opened at path; creates no file.
    static bool exists(const std::string& path);

    // Takes ownership. A model registered earlier under the id stays alive (callers may
    // still hold it) until the manager is destroyed.
    void addModel(int id, DbModel* model);
    // Null for an id that was never registered.
    DbModel* model(int id) const;
    SqliteDb* sqliteDb() const { return db_.get(); }

    // Deletes all rows of the table of id; nothing for an unknown id.
    void clearTable(int id);
    // Key column as int to value column as text, ordered by the value column.
    QMap<int, QString> columnMap(int id, int keyColumn, int valueColumn);

    // Drops (when present) and re-creates the tables of all models not in keep, in id
    // order; the first failure ends it with its error type.
    virtual int resetTables(const std::vector<DbModel*>& keep);
    virtual void createModels() = 0;
    // Creates the tables that do not exist, with their indexes; the first failure ends
    // it with its error type.
    virtual int createTables();

private:
    std::map<int, DbModel*> models_;
    std::vector<DbModel*> replaced_;
    std::unique_ptr<SqliteDb> db_;
};

} // namespace zor
