/*
 * Wraps one named connection of the toolkit: runs SQL on it, reads its schema and lends SQLite's
 * own handle to code that steps statements itself. open() only registers the connection;
 * ensureOpen() opens the file when it is first needed. The connection is guarded by a recursive
 * mutex, so a method that holds it can call another that takes it. A failed exec() or transaction
 * call keeps its error in lastError_ and returns the error's type, with 0 for success. Before the
 * handle closes, listeners are told and registered statements are finalized, in that order.
 */
#include "framework/db/SqliteDb.h"

#include "framework/db/DbModel.h"
#include "framework/db/DbView.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/TableData.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <atomic>
#include <sstream>

namespace zor {

namespace {

using Lock = std::lock_guard<ConnectionMutex>;

// Which instance registered each connection name, so that an instance only ever
// unregisters its own connection.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read and changed only while registryMutex() is held.
QHash<QString, SqliteDb*>& owners()
{
    static QHash<QString, SqliteDb*> map;
    return map;
}

// Atomic because defaultDb() reads it without the registry's lock.
std::atomic<SqliteDb*> defaultInstance{nullptr};

bool isDefaultName(const QString& name)
{
    return name == QLatin1String(SqliteDb::programConnection);
}

std::string quoted(const std::string& name)
{
    return "`" + name + "`";
}

// SQLite's busy and locked, extended codes included (the driver turns those on).
bool isLockFailure(const QSqlError& error)
{
    bool isCode = false;
    // The low byte of an extended code is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. An error without a numeric code leaves isCode false and is no lock
    // failure.
    const int code = error.nativeErrorCode().toInt(&isCode) & 0xff;
    return isCode && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

std::vector<std::string> toStdList(const QStringList& names)
{
    std::vector<std::string> list;
    list.reserve(names.size());
    for (const QString& name : names)
        list.push_back(name.toStdString());
    return list;
}

} // namespace

const char* const SqliteDb::programConnection = "sorel_study";

SqliteDb::SqliteDb(const QString& connectionName) : connectionName_(connectionName)
{
    makeRegistries();
}

void SqliteDb::makeRegistries()
{
    // Statics are destroyed in the reverse order of their construction. Touching these from a
    // constructor makes them older than the object being built, so that even a static SqliteDb or
    // DbManager can still unregister its connection when it is destroyed.
    registryMutex();
    owners();
    QSqlDatabase::connectionNames(); // the toolkit's connection registry
}

SqliteDb::~SqliteDb()
{
    Lock lock(mutex_);
    release();
}

SqliteDb* SqliteDb::defaultDb()
{
    return defaultInstance.load();
}

int SqliteDb::failureType(const QSqlError& error, int fallback)
{
    // The fallback serves when the driver gave no error type. Calls that have failed pass a
    // nonzero one, so that their failure is not taken for success; open() ends with 0 because
    // having no error is its good case.
    return error.type() != QSqlError::NoError ? static_cast<int>(error.type()) : fallback;
}

int SqliteDb::recordError(const QSqlError& error)
{
    Lock lock(mutex_);
    lastError_ = error;
    return failureType(error, QSqlError::UnknownError);
}

// Expects the caller to hold mutex_. SQLite's sqlite3_close refuses a connection with live
// statements, so they must be gone before the handle closes. Writing null through the stored
// address tells the owner, such as a RowCursor, that its statement no longer exists.
void SqliteDb::finalizeStatements()
{
    for (sqlite3_stmt** statement : statements_) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    statements_.clear();
}

// The pointer at this address must stay in place until it is unregistered or the connection
// closes, since finalizeStatements() writes through it.
void SqliteDb::registerStatement(sqlite3_stmt** statement)
{
    Lock lock(mutex_);
    statements_.insert(statement);
}

void SqliteDb::unregisterStatement(sqlite3_stmt** statement)
{
    Lock lock(mutex_);
    statements_.erase(statement);
}

sqlite3* SqliteDb::nativeHandle()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return nullptr;
    // The pointer is kept until close() or release() clears it; the next opening gives a new one.
    if (!native_) {
        const QVariant native = handle_.driver()->handle();
        // The driver wraps its handle in a QVariant. The type name is checked before the cast, as
        // data() is an untyped pointer to the stored sqlite3*.
        if (!native.isValid() || qstrcmp(native.typeName(), "sqlite3*") != 0)
            return nullptr;
        native_ = *static_cast<sqlite3* const*>(native.data());
    }
    return native_;
}

bool SqliteDb::inTransaction()
{
    // Answered without nativeHandle() when nothing is open, because that call would open the
    // connection just to ask.
    if (!native_ && (!handle_.isValid() || !handle_.isOpen()))
        return false;
    sqlite3* native = nativeHandle();
    // SQLite turns autocommit off at BEGIN and on again when the transaction ends, so 0 means one
    // is open.
    return native && sqlite3_get_autocommit(native) == 0;
}

bool SqliteDb::holdIfFree(std::unique_lock<ConnectionMutex>& hold)
{
    // Does not wait: if another thread has the lock, the answer is false at once.
    hold = std::unique_lock<ConnectionMutex>(mutex_, std::try_to_lock);
    if (!hold.owns_lock())
        return false;
    // The mutex is recursive, so try_lock also succeeds inside a hold this thread already has. The
    // depth is then 2 and the connection is in the middle of other work; only a depth of 1 means
    // it was free.
    if (mutex_.depth() == 1 && !inTransaction())
        return true;
    hold.unlock();
    return false;
}

void SqliteDb::addIdleListener(const std::weak_ptr<IdleListener>& listener)
{
    std::lock_guard<std::mutex> lock(listenersMutex_);
    listeners_.push_back(listener);
}

// Only leaves a request and wakes nobody: the listeners run when a thread next lets go of the lock
// for the last time with no transaction open.
void SqliteDb::wantIdle()
{
    idleWanted_.store(true);
}

// Hands out owning copies, so that a listener stays alive during its call and runs without
// listenersMutex_ held; it can then add another listener without a deadlock. Expired entries are
// dropped on the way.
std::vector<std::shared_ptr<SqliteDb::IdleListener>> SqliteDb::liveListeners()
{
    std::vector<std::shared_ptr<IdleListener>> live;
    std::lock_guard<std::mutex> lock(listenersMutex_);
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        if (std::shared_ptr<IdleListener> listener = it->lock()) {
            live.push_back(std::move(listener));
            ++it;
        } else {
            it = listeners_.erase(it);
        }
    }
    return live;
}

void SqliteDb::notifyIdle()
{
    // exchange() reads and clears the request in one step, so of two threads that arrive together
    // only one runs the listeners. Clearing it before the calls lets a listener ask again with
    // wantIdle().
    if (!idleWanted_.exchange(false))
        return;
    for (const std::shared_ptr<IdleListener>& listener : liveListeners())
        listener->connectionIdle(false);
}

// Runs whether or not wantIdle() was called, with mutex_ held and the handle still open, so a
// listener on this thread can still use the connection.
void SqliteDb::notifyClosing()
{
    for (const std::shared_ptr<IdleListener>& listener : liveListeners())
        listener->connectionIdle(true);
}

QSqlError SqliteDb::nativeError(const char* description, QSqlError::ErrorType type, int code)
{
    Lock lock(mutex_);
    sqlite3* native = nativeHandle();
    // sqlite3_errmsg16 describes the latest call on the connection, so this must run before
    // another call replaces the message. Without a handle only the general text of the code is
    // left.
    const QString message = native
                                ? QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(native)))
                                : QString::fromUtf8(sqlite3_errstr(code));
    return QSqlError(QCoreApplication::translate("QSQLiteResult", description), message, type,
                     QString::number(code));
}

// Expects the caller to hold mutex_. A connection that was never registered, or is already
// released, needs nothing.
void SqliteDb::release()
{
    if (!handle_.isValid())
        return;
    if (handle_.isOpen())
        notifyClosing();
    finalizeStatements();
    native_ = nullptr;
    std::lock_guard<std::mutex> registry(registryMutex());
    // Registering a name again replaces its connection, so another instance may have taken this
    // one over. This instance then only drops its copy of the handle and leaves the registration
    // alone.
    const bool own = owners().value(connectionName_) == this;
    if (own)
        handle_.close();
    // The toolkit wants no copy of the handle in use when removeDatabase() runs, so the member is
    // emptied first.
    handle_ = QSqlDatabase();
    if (own) {
        QSqlDatabase::removeDatabase(connectionName_);
        owners().remove(connectionName_);
        if (isDefaultName(connectionName_))
            defaultInstance.store(nullptr);
    }
}

int SqliteDb::open(const std::string& path)
{
    Lock lock(mutex_);
    release();
    {
        // mutex_ is taken before the registry's mutex, here and in release(); taking them in the
        // other order elsewhere could deadlock.
        std::lock_guard<std::mutex> registry(registryMutex());
        handle_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        owners().insert(connectionName_, this);
        if (isDefaultName(connectionName_))
            defaultInstance.store(this);
    }
    handle_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT"));
    handle_.setDatabaseName(QString::fromStdString(path));
    lastError_ = handle_.lastError();
    // What shows here is a driver that could not be loaded. A path that cannot be opened is found
    // by ensureOpen() at first use.
    if (!handle_.isValid())
        return failureType(lastError_, QSqlError::ConnectionError);
    return failureType(lastError_, 0);
}

// Expects the caller to hold mutex_. It also opens the file again after close(), which leaves the
// handle registered; after release() there is no handle, and it fails.
bool SqliteDb::ensureOpen()
{
    if (!handle_.isValid()) {
        lastError_ = QSqlError(QString(), QStringLiteral("No database is open."),
                               QSqlError::ConnectionError);
        return false;
    }
    if (handle_.isOpen())
        return true;
    if (!handle_.open()) {
        lastError_ = handle_.lastError();
        return false;
    }
    return true;
}

QSqlDatabase SqliteDb::handle()
{
    Lock lock(mutex_);
    // The result is not tested: after a failure the caller gets a closed handle, and the reason is
    // in lastError_.
    ensureOpen();
    return handle_;
}

// Unlike release(), it keeps the name registered, so the next use opens the same file again.
int SqliteDb::close()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return failureType(lastError_, QSqlError::ConnectionError);
    notifyClosing();
    finalizeStatements();
    native_ = nullptr;
    handle_.close();
    return 0;
}

int SqliteDb::transaction()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return failureType(lastError_, QSqlError::ConnectionError);
    // SQLite does not nest transactions, so a second BEGIN fails here. A success leaves lastError_
    // as it was, in commit() and rollback() too, so its text counts only after a nonzero result.
    if (handle_.transaction())
        return 0;
    lastError_ = handle_.lastError();
    return failureType(lastError_, QSqlError::TransactionError);
}

int SqliteDb::commit()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return failureType(lastError_, QSqlError::ConnectionError);
    // A commit that fails because the file is busy leaves the transaction open: the caller can try
    // again or roll back, and idle listeners keep waiting until then.
    if (handle_.commit())
        return 0;
    lastError_ = handle_.lastError();
    return failureType(lastError_, QSqlError::TransactionError);
}

int SqliteDb::rollback()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return failureType(lastError_, QSqlError::ConnectionError);
    if (handle_.rollback())
        return 0;
    lastError_ = handle_.lastError();
    return failureType(lastError_, QSqlError::TransactionError);
}

bool SqliteDb::lockedOut() const
{
    Lock lock(mutex_);
    // Judges the last error kept, so it has to be asked right after the call that failed, as
    // DbManager::open() does after quickCheck().
    return isLockFailure(lastError_);
}

bool SqliteDb::isReadOnly()
{
    Lock lock(mutex_);
    sqlite3* native = nativeHandle();
    // SQLite answers 1 for read-only, 0 for writable and -1 for an unknown database name, so only
    // 1 counts. A connection that does not open gives false.
    return native && sqlite3_db_readonly(native, "main") == 1;
}

std::string SqliteDb::lastErrorText() const
{
    Lock lock(mutex_);
    return lastError_.databaseText().toStdString();
}

int SqliteDb::quickCheck()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return failureType(lastError_, QSqlError::ConnectionError);
    // Three problems name the damage; the rest of a long list says nothing more.
    QSqlQuery check(handle_);
    QStringList found;
    if (check.exec(QStringLiteral("PRAGMA quick_check(3)"))) {
        while (check.next())
            found << check.value(0).toString();
    }
    if (check.lastError().isValid()) {
        if (isLockFailure(check.lastError())) {
            // Nothing was checked: the file says nothing about its soundness.
            lastError_ = QSqlError(check.lastError().driverText(), check.lastError().databaseText(),
                                   QSqlError::StatementError, check.lastError().nativeErrorCode());
            // The type is the same as for damage; lockedOut() tells the two apart by the native
            // code kept in lastError_.
            return QSqlError::StatementError;
        }
        // A file can be too damaged for the check itself to run to its end. The error text then
        // joins the problems found, and the file counts as damaged.
        found << check.lastError().databaseText();
    }
    // A sound file gives exactly one row, "ok".
    if (found == QStringList{QStringLiteral("ok")}) {
        lastError_ = QSqlError();
        return 0;
    }
    lastError_ = QSqlError(QStringLiteral("The file failed its integrity check"),
                           found.join(QLatin1Char('\n')), QSqlError::StatementError);
    return QSqlError::StatementError;
}

int SqliteDb::exec(const std::string& sql, const QVariantList& values)
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return failureType(lastError_, QSqlError::ConnectionError);
    QSqlQuery statement(handle_);
    const QString text = QString::fromStdString(sql);
    bool ran = false;
    if (values.isEmpty()) {
        ran = statement.exec(text);
    } else if (statement.prepare(text)) {
        // The values fill the placeholders from left to right, so their order must be that of the
        // question marks.
        for (const QVariant& value : values)
            statement.addBindValue(value);
        ran = statement.exec();
    }
    // A failed prepare leaves ran false and so ends here as well, with its own error.
    if (!ran) {
        lastError_ = statement.lastError();
        return failureType(lastError_, QSqlError::StatementError);
    }
    lastError_ = QSqlError();
    return 0;
}

void SqliteDb::query(TableData* out, const std::string& sql, const QVariantList& values)
{
    if (out)
        out->setQuery(this, QString::fromStdString(sql), values);
}

void SqliteDb::queryView(TableData* out, const DbView* view)
{
    if (view)
        query(out, view->sql());
}

QVariant SqliteDb::scalar(const std::string& sql, const QVariantList& values)
{
    TableData data;
    query(&data, sql, values);
    if (data.rows() > 0 && data.columns() > 0)
        return data.value(0, 0);
    // A result without rows gives an invalid QVariant.
    return QVariant();
}

QMap<int, QString> SqliteDb::queryMap(const std::string& sql)
{
    TableData data;
    query(&data, sql);
    QMap<int, QString> map;
    // insert() replaces the value of a key already present: the rows (1, a) and (1, b) leave 1
    // with b.
    for (int row = 0; row < data.rows(); ++row)
        map.insert(data.intValue(row, 0), data.stringValue(row, 1));
    return map;
}

QMap<int, int> SqliteDb::queryIntMap(const std::string& sql)
{
    TableData data;
    query(&data, sql);
    QMap<int, int> map;
    for (int row = 0; row < data.rows(); ++row)
        map.insert(data.intValue(row, 0), data.intValue(row, 1));
    return map;
}

std::vector<std::string> SqliteDb::tableNames(int kind)
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return {};
    if (kind == Tables)
        return toStdList(handle_.tables(QSql::Tables));
    if (kind == Views)
        return toStdList(handle_.tables(QSql::Views));
    // Any other kind gives both, with the tables before the views.
    return toStdList(handle_.tables(QSql::Tables) + handle_.tables(QSql::Views));
}

bool SqliteDb::tableExists(const DbModel* model)
{
    if (!model)
        return false;
    for (const std::string& name : tableNames(Tables)) {
        if (name == model->tableName())
            return true;
    }
    return false;
}

std::map<std::string, std::vector<SqliteDb::Column>> SqliteDb::tableColumns()
{
    Lock lock(mutex_);
    if (!ensureOpen())
        return {};
    QSqlQuery info(handle_);
    // A virtual table's columns need its module, which may be missing.
    if (!info.exec(QStringLiteral("SELECT m.name, c.name, c.type FROM sqlite_master AS m, "
                                  "pragma_table_info(m.name) AS c WHERE m.type = 'table' AND "
                                  "m.sql NOT LIKE 'CREATE VIRTUAL %' ORDER BY m.name, c.cid"))) {
        lastError_ = info.lastError();
        return {};
    }
    // The rows come sorted by table and column position, so appending them keeps each table's
    // columns in their declared order.
    std::map<std::string, std::vector<Column>> found;
    while (info.next())
        found[info.value(0).toString().toStdString()].push_back(
            {info.value(1).toString().toStdString(), info.value(2).toString().toStdString()});
    // next() also returns false at an error, so the loop may have ended early. Part of the columns
    // would make a table look like one of another layout, so nothing is returned.
    if (info.lastError().isValid()) {
        lastError_ = info.lastError();
        return {};
    }
    return found;
}

// A table t with the columns id INTEGER and name TEXT gives "CREATE TABLE `t` (id INTEGER, name
// TEXT)". Column names go in without quotes, so they must be valid as they stand.
std::string SqliteDb::createTableSql(const DbModel* model)
{
    std::ostringstream sql;
    sql << "CREATE TABLE " << quoted(model->tableName()) << " (";
    for (int i = 0; i < model->declaredColumnCount(); ++i) {
        if (i > 0)
            sql << ", ";
        sql << model->columnName(i) << " " << model->columnType(i);
    }
    sql << ")";
    return sql.str();
}

std::string SqliteDb::dropTableSql(const DbModel* model)
{
    return "DROP TABLE " + quoted(model->tableName());
}

std::string SqliteDb::clearTableSql(const DbModel* model)
{
    return "DELETE FROM " + quoted(model->tableName());
}

std::string SqliteDb::indexName(const DbModel* model, int column)
{
    // Index names are shared by the whole database, so the table's name is part of them: column
    // name of table t gives idx_t_name.
    return "idx_" + model->tableName() + "_" + model->columnName(column);
}

std::string SqliteDb::createIndexSql(const DbModel* model, int column)
{
    const std::string& table = model->tableName();
    const std::string name = model->columnName(column);
    return "CREATE INDEX " + indexName(model, column) + " ON " + table + " (" + name + ")";
}

int SqliteDb::createTable(const DbModel* model)
{
    return exec(createTableSql(model));
}

int SqliteDb::dropTable(const DbModel* model)
{
    return exec(dropTableSql(model));
}

int SqliteDb::clearTable(const DbModel* model)
{
    return exec(clearTableSql(model));
}

int SqliteDb::createIndex(const DbModel* model, int column)
{
    return exec(createIndexSql(model, column));
}

int SqliteDb::prepareInsert(const DbModel* model, SqliteQuery* statement)
{
    if (!model || !statement)
        return QSqlError::UnknownError;
    statement->setDatabase(this);
    // The insert leaves out the id, so position 1 of the statement is the model's column 1.
    return statement->prepare(model->insertSqlNoId());
}

// False means no such row or a failure, which leaves its error in lastError_. A null value finds
// nothing, as a comparison with NULL is not true in SQL.
bool SqliteDb::rowExists(const DbModel* model, int column, const QVariant& value)
{
    if (!model)
        return false;
    const std::string sql = "SELECT * FROM " + quoted(model->tableName()) + " WHERE " +
                            model->qualifiedColumnName(column) + " = ? LIMIT 1";
    Lock lock(mutex_);
    if (!ensureOpen())
        return false;
    QSqlQuery select(handle_);
    if (!select.prepare(QString::fromStdString(sql))) {
        lastError_ = select.lastError();
        return false;
    }
    select.addBindValue(value);
    if (!select.exec()) {
        lastError_ = select.lastError();
        return false;
    }
    return select.next();
}

} // namespace zor
