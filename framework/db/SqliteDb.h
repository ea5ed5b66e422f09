#pragma once

#include "framework/db/ConnectionMutex.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zor {

class DbModel;
class DbView;
class SqliteQuery;
class TableData;

// The program's one connection to its SQLite database (driver "QSQLITE").
//
// Results are the toolkit's error types (QSqlError::ErrorType): 0 none, 1 connection,
// 2 statement, 3 transaction, 4 other. The connection handle is kept here and every
// query, result set and table model of this library is built on it, so the connection
// also works from worker threads. The driver opens SQLite without its own mutex, so
// every use of the handle holds mutex(). Threads, locks and transactions: framework/THREADS.md.
class SqliteDb {
public:
    // Table list kinds of tableNames().
    enum TableKind { Tables = 0, Views = 1, TablesAndViews = 2 };

    // The registration name of the program's connection. It is not the toolkit's default
    // name: every default-made toolkit query (inside each table and query model, and after
    // their clear()) would otherwise attach itself to this connection's driver from whatever
    // thread makes it, outside mutex().
    static const char* const programConnection;

    // connectionName: the toolkit's registration name; the program's connection is
    // programConnection. A second live instance (a probe) must use a name of its own.
    explicit SqliteDb(const QString& connectionName = QString::fromLatin1(programConnection));
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;
    // Closes the connection and unregisters it.
    virtual ~SqliteDb();

    // The instance that currently holds the default connection, or null.
    static SqliteDb* defaultDb();
    // Makes the process-wide registries that closing a connection uses. Statics die in
    // the reverse order of their making, so an object made before the connection it will
    // own calls this first; it may then be a function-local static. The constructor
    // calls it too.
    static void makeRegistries();

    // Registers the connection for the file at path; the file itself is opened (and
    // created when missing) on first use. Reports only a failure to register.
    int open(const std::string& path);
    // Opens the connection when it was never used (creating the file), then closes it.
    int close();

    // The driver's message of the last failure recorded on this connection.
    std::string lastErrorText() const;

    // SQLite's quick_check of the file (the connection opened first): 0 when it finds the file
    // sound. A file that cannot be opened gives the connection error; a damaged one (or one that
    // is no database) the statement error, with the first problems found, then the failure that
    // stopped the check, as the last error's text. A check that another connection's lock kept
    // out past the busy wait is the statement error too, with the lock's own error kept as the
    // last one (lockedOut() tells it). Reads the whole file and writes nothing.
    int quickCheck();
    // Whether the last failure recorded was SQLite's busy or locked: another connection held a
    // lock on the file for longer than this one waits.
    bool lockedOut() const;
    // Whether SQLite opened the file read-only (the connection opened first), as it does when
    // the file or its mount refuses writing: every write will fail.
    bool isReadOnly();

    // Runs one statement, discarding any result set; 0 on success. values, when given,
    // are bound to the statement's '?' placeholders in order.
    int exec(const std::string& sql, const QVariantList& values = QVariantList());
    // Runs a SELECT (with values bound in order) into the caller's result set.
    void query(TableData* out, const std::string& sql, const QVariantList& values = QVariantList());
    void queryView(TableData* out, const DbView* view);
    // Cell (0, 0) of the result; invalid when there is none.
    QVariant scalar(const std::string& sql, const QVariantList& values = QVariantList());
    // Column 0 as int to column 1 as text, later rows overwriting earlier equal keys.
    QMap<int, QString> queryMap(const std::string& sql);
    // The same with column 1 as int (0 for NULL or text that is not a number): counts per id.
    QMap<int, int> queryIntMap(const std::string& sql);

    std::vector<std::string> tableNames(int kind);
    // Exact, case-sensitive match of the model's table name among the tables.
    bool tableExists(const DbModel* model);
    // A column as SQLite keeps it: its name and type (the declared type without constraints).
    struct Column {
        std::string name;
        std::string type;
        bool operator==(const Column& other) const
        {
            return name == other.name && type == other.type;
        }
    };
    // Every table's columns in order, by table name (SQLite's own tables included, virtual
    // tables not), read in one statement; empty when the read fails.
    std::map<std::string, std::vector<Column>> tableColumns();

    int createTable(const DbModel* model);
    int dropTable(const DbModel* model);
    int clearTable(const DbModel* model);
    int createIndex(const DbModel* model, int column);

    // Statement texts of the four schema operations above. The column lookups throw
    // std::out_of_range ("Index out of range") for a column outside the model.
    static std::string createTableSql(const DbModel* model);
    static std::string dropTableSql(const DbModel* model);
    static std::string clearTableSql(const DbModel* model);
    static std::string createIndexSql(const DbModel* model, int column);
    // The name createIndex gives the index of the model's column.
    static std::string indexName(const DbModel* model, int column);

    // Prepares on statement the model's insert text without the id column; callers then
    // bind positions 1..n-1 and step.
    virtual int prepareInsert(const DbModel* model, SqliteQuery* statement);
    // Whether a row of the model's table has value (bound) in the given column.
    virtual bool rowExists(const DbModel* model, int column, const QVariant& value);

    // For the queries and models of this library: the handle, opened on first use, and
    // the mutex that guards it.
    QSqlDatabase handle();
    ConnectionMutex& mutex() const { return mutex_; }

    // Work that waits for the connection to be free: held by no thread and no transaction open
    // on it (a statement run meanwhile would join the open transaction and share its fate).
    class IdleListener {
    public:
        virtual ~IdleListener() = default;
        // closing false: the connection became free after wantIdle(), and this runs on the
        // thread that freed it, holding nothing. closing true: the connection is about to close
        // or to open another file, and the calling thread holds it.
        virtual void connectionIdle(bool closing) = 0;
    };
    // Kept as a weak reference: a listener that is gone is skipped.
    void addIdleListener(const std::weak_ptr<IdleListener>& listener);
    // The next release that leaves the connection free tells the listeners (once).
    void wantIdle();
    bool idleWanted() const { return idleWanted_.load(); }
    // Whether a transaction is open on the connection; asked under mutex().
    bool inTransaction();
    // Takes the connection for the caller when it is free now: no thread holds it, the caller
    // included, and no transaction is open. Never waits.
    bool holdIfFree(std::unique_lock<ConnectionMutex>& hold);
    // For ConnectionMutex: tells the listeners when wantIdle() asked for it.
    void notifyIdle();
    // Keeps a failure as this connection's last error (returns its error type).
    int recordError(const QSqlError& error);

    // For the statements of this library that run on SQLite's own interface, skipping the
    // toolkit's per-value work: the connection's SQLite handle (the same connection, so its
    // transactions are shared), opened on first use; null when it cannot open. Used under
    // mutex(). A statement made on it is registered by the address of its owner's pointer,
    // so that closing the connection finalizes it first (and clears that pointer).
    sqlite3* nativeHandle();
    void registerStatement(sqlite3_stmt** statement);
    void unregisterStatement(sqlite3_stmt** statement);
    // A failure of SQLite's interface in the form the toolkit's driver gives it: its
    // description, SQLite's message on this connection and the result code.
    QSqlError nativeError(const char* description, QSqlError::ErrorType type, int code);

    // The error type of a failure, never 0 for something that failed.
    static int failureType(const QSqlError& error, int fallback);

private:
    // The steps of a transaction, for SqliteTransaction alone, which keeps the connection's lock
    // from the begin to the end. Each reports its own success: 0 when it went through, whatever
    // failed before.
    friend class SqliteTransaction;
    int transaction();
    int commit();
    int rollback();

    bool ensureOpen();
    void release();
    void finalizeStatements();
    // Lets the listeners write what waits before the connection closes (held by the caller).
    void notifyClosing();
    std::vector<std::shared_ptr<IdleListener>> liveListeners();

    const QString connectionName_;
    QSqlDatabase handle_;
    QSqlError lastError_;
    std::unordered_set<sqlite3_stmt**> statements_;
    // The SQLite handle of the open connection, once asked for; null while closed.
    sqlite3* native_ = nullptr;
    mutable ConnectionMutex mutex_{*this};
    std::atomic<bool> idleWanted_{false};
    std::mutex listenersMutex_;
    std::vector<std::weak_ptr<IdleListener>> listeners_;
};

} // namespace zor
