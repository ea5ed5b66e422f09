#pragma once

#include "framework/db/SqliteDb.h"

#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zor {

class DbModel;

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

    // Why open() refused the file at its path. A refused file is left as it was: nothing is
    // written to it.
    enum class Refusal {
        None,
        InUse,       // another connection's lock kept the check out: the file is sound or not
        Damaged,     // SQLite's quick_check fails on it (the connection's last error says why)
        Foreign,     // it holds tables, none of them a registered model's: another program's
        Incomplete,  // it lacks some of the models' tables (refusedTables())
        OtherColumns // some of the models' tables have other columns (refusedTables())
    };

    // Registers the connection (made on first use) and checks the file; 0 when it serves,
    // after which the missing tables are created (all of them in a file without tables).
    // Otherwise the error type: the connection's own, or that of a refused file (see
    // refusal()). A file serves when it holds every model's table with the model's columns,
    // names and types, in order; a file of an older layout (isOlderLayout) may lack tables and
    // the columns createTables adds to it.
    int open(const std::string& path);
    // The last open()'s refusal; None when it did not refuse the file.
    Refusal refusal() const { return refusal_; }
    // The tables of an Incomplete refusal (missing) or an OtherColumns one, in id order.
    const std::vector<std::string>& refusedTables() const { return refusedTables_; }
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
    // order; the first failure ends it with its error type. It opens no transaction: a caller
    // runs it inside one, so that a refusal part way leaves every table as it was.
    virtual int resetTables(const std::vector<DbModel*>& keep);
    virtual void createModels() = 0;
    // Creates the tables that do not exist, with their indexes; the first failure ends
    // it with its error type.
    virtual int createTables();

protected:
    // For open(), once the models are made: whether the file is of an older layout, which
    // createTables brings up to date. None is, in the base.
    virtual bool isOlderLayout() { return false; }
    // Whether createTables adds the model's column to an older layout's table that lacks it.
    virtual bool upgradeAdds(const DbModel* model, int column) const;

private:
    // Whether the file's tables are the models' (see open()), else why not.
    Refusal checkTables();
    // Whether held are the model's columns, or those of an older layout's table.
    bool hasModelColumns(const DbModel* model, const std::vector<SqliteDb::Column>& held,
                         bool olderLayout) const;

    Refusal refusal_ = Refusal::None;
    std::vector<std::string> refusedTables_;
    std::map<int, DbModel*> models_;
    std::vector<DbModel*> replaced_;
    std::unique_ptr<SqliteDb> db_;
};

} // namespace zor
