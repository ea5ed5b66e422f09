/*
 * Opens the database file, decides whether it is the program's own before any table is written,
 * and creates the tables it lacks. open() goes through connection, integrity check,
 * createModels(), checkTables() and createTables() in that order, as each step relies on the one
 * before. The models, kept in a map by id, drive the checking, creating and resetting, which
 * therefore run in ascending id order. Errors come back as integer error types, with 0 for
 * success; a refused file also leaves its reason in refusal_.
 */
#include "framework/db/DbManager.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>

#include <algorithm>

namespace zor {

DbManager::DbManager()
{
    // The connection comes later, in open(), and is closed by the destructor.
    SqliteDb::makeRegistries();
}

DbManager::~DbManager()
{
    // The models hold copies of the connection's handle, so they go before it is closed.
    for (auto& entry : models_)
        delete entry.second;
    for (DbModel* model : replaced_)
        delete model;
    if (db_)
        db_->close();
}

int DbManager::open(const std::string& path)
{
    // A repeated open() must not show the refusal of the one before.
    refusal_ = Refusal::None;
    refusedTables_.clear();
    if (!db_)
        db_ = std::make_unique<SqliteDb>();
    if (const int result = db_->open(path))
        return result;
    // Queries on a damaged file fail one by one and look like missing data; tables added to
    // another program's file would change a file that is not ours.
    const int check = db_->quickCheck();
    // quickCheck() gives this type when the connection would not open. That says nothing about the
    // file's contents, so refusal_ stays None.
    if (check == QSqlError::ConnectionError)
        return check;
    if (check != 0) {
        refusal_ = db_->lockedOut() ? Refusal::InUse : Refusal::Damaged;
        return check;
    }
    // checkTables() compares the file with the registered models, so they have to be made first.
    createModels();
    refusal_ = checkTables();
    // A refused file gives the same error type as a failed connection; refusal() tells the two
    // apart.
    if (refusal_ != Refusal::None)
        return QSqlError::ConnectionError;
    createTables();
    return 0;
}

DbManager::Refusal DbManager::checkTables()
{
    std::vector<std::string> held;
    for (const std::string& name : db_->tableNames(SqliteDb::Tables)) {
        // rfind() from position 0 can match only at the start, so this is a prefix test:
        // sqlite_sequence is left out, my_sqlite_x is kept.
        if (name.rfind("sqlite_", 0) != 0) // SQLite's own, such as what AUTOINCREMENT leaves
            held.push_back(name);
    }
    if (held.empty())
        return Refusal::None; // a new file
    // A table whose columns cannot be read has none that are a model's.
    const std::map<std::string, std::vector<SqliteDb::Column>> columns = db_->tableColumns();
    const bool olderLayout = isOlderLayout();
    bool holdsOwn = false;
    std::vector<std::string> missing;
    for (const auto& entry : models_) {
        const DbModel* table = entry.second;
        if (!table)
            continue;
        // A missing table is only noted here; whether it counts against the file depends on the
        // layout and is decided after the loop.
        if (std::find(held.begin(), held.end(), table->tableName()) == held.end()) {
            missing.push_back(table->tableName());
            continue;
        }
        holdsOwn = true;
        const auto found = columns.find(table->tableName());
        if (found == columns.end() || !hasModelColumns(table, found->second, olderLayout))
            refusedTables_.push_back(table->tableName());
    }
    // This verdict comes first: a file with none of the models' tables would otherwise pass for an
    // incomplete one, with each model's table listed as missing.
    if (!holdsOwn)
        return Refusal::Foreign;
    if (!refusedTables_.empty())
        return Refusal::OtherColumns;
    if (!missing.empty() && !olderLayout) {
        refusedTables_ = missing;
        return Refusal::Incomplete;
    }
    return Refusal::None;
}

bool DbManager::hasModelColumns(const DbModel* model, const std::vector<SqliteDb::Column>& held,
                                bool olderLayout) const
{
    // SQLite keeps a column's declared type without its constraints: "INTEGER PRIMARY KEY
    // AUTOINCREMENT" is an INTEGER column.
    static const QRegularExpression constraint(
        QStringLiteral("\\s+(CONSTRAINT|PRIMARY|NOT|NULL|UNIQUE|CHECK|DEFAULT|COLLATE|REFERENCES|"
                       "GENERATED|AS)\\b.*$"),
        QRegularExpression::CaseInsensitiveOption);
    // whole is the full column list, older the same without the columns an upgrade adds. With
    // columns id, name and note, and upgradeAdds() true for note, a table of id and name passes
    // only when olderLayout is set.
    std::vector<SqliteDb::Column> whole;
    std::vector<SqliteDb::Column> older;
    for (int i = 0; i < model->declaredColumnCount(); ++i) {
        const SqliteDb::Column column{
            model->columnName(i),
            QString::fromStdString(model->columnType(i)).remove(constraint).toStdString()};
        whole.push_back(column);
        if (!upgradeAdds(model, i))
            older.push_back(column);
    }
    return held == whole || (olderLayout && held == older);
}

bool DbManager::upgradeAdds(const DbModel*, int) const
{
    // With no column added by an upgrade, older equals whole, so the base accepts nothing but the
    // full column list.
    return false;
}

bool DbManager::exists(const std::string& path)
{
    // SQLite creates a missing file when it opens it, so the file is looked for first.
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return false;
    // A connection of its own, so that probing never replaces the program's connection.
    static QAtomicInt probes;
    // The counter gives each probe its own name, zor_probe_0, then zor_probe_1, so that two probes
    // at once do not replace each other's connection.
    SqliteDb probe(QStringLiteral("zor_probe_%1").arg(probes.fetchAndAddRelaxed(1)));
    if (probe.open(path) != 0)
        return false;
    probe.close();
    return true;
}

void DbManager::addModel(int id, DbModel* model)
{
    auto found = models_.find(id);
    // Registering the current model again under its id must not put it in replaced_ too, or the
    // destructor would delete it twice.
    if (found != models_.end() && found->second && found->second != model)
        replaced_.push_back(found->second);
    models_[id] = model;
}

DbModel* DbManager::model(int id) const
{
    auto found = models_.find(id);
    return found == models_.end() ? nullptr : found->second;
}

void DbManager::clearTable(int id)
{
    DbModel* table = model(id);
    if (table && db_)
        db_->clearTable(table);
}

QMap<int, QString> DbManager::columnMap(int id, int keyColumn, int valueColumn)
{
    DbModel* table = model(id);
    if (!table || !db_)
        return {};
    const std::string sql = "SELECT " + table->qualifiedColumnName(keyColumn) + ", " +
                            table->qualifiedColumnName(valueColumn) + " " + "FROM " +
                            table->tableName() + " " + "ORDER BY " +
                            table->qualifiedColumnName(valueColumn);
    // The rows are inserted in the order of their values, so a key that occurs twice keeps the
    // last, greatest one.
    return db_->queryMap(sql);
}

int DbManager::createTables()
{
    if (!db_)
        return -1;
    for (const auto& entry : models_) {
        DbModel* table = entry.second;
        // A table that exists is passed over together with its indexes: they are made only right
        // after their table.
        if (!table || db_->tableExists(table))
            continue;
        if (const int result = db_->createTable(table))
            return result;
        for (int column : table->indexColumns()) {
            if (const int result = db_->createIndex(table, column))
                return result;
        }
    }
    return 0;
}

int DbManager::resetTables(const std::vector<DbModel*>& keep)
{
    if (!db_)
        return -1;
    for (const auto& entry : models_) {
        DbModel* table = entry.second;
        if (!table || std::find(keep.begin(), keep.end(), table) != keep.end())
            continue;
        if (db_->tableExists(table)) {
            if (const int result = db_->dropTable(table))
                return result;
        }
        if (const int result = db_->createTable(table))
            return result;
        // The hook finds its own table empty, but tables with higher ids may not have been reset
        // yet.
        table->onTableReset();
    }
    return 0;
}

} // namespace zor
