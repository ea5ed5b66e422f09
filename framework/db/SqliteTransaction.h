#pragma once

#include "framework/db/ConnectionMutex.h"

#include <QString>

#include <functional>
#include <mutex>

namespace zor {

class SqliteDb;

// One transaction on the connection, begun by the constructor and rolled back by the
// destructor unless committed. The connection's lock is held from the begin to the end, so no
// statement of another thread falls inside the transaction. The one way code opens a
// transaction (framework/THREADS.md).
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDb* db);
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    ~SqliteTransaction();

    // The result of the begin: 0 when the transaction is open.
    int begun() const { return begun_; }
    // Commits the open transaction; 0 on success. A commit that fails rolls back.
    int commit();

private:
    SqliteDb* db_;
    std::unique_lock<ConnectionMutex> lock_;
    int begun_;
    bool open_;
};

// Runs writes in a transaction of their own: all of them are stored, or, when the begin, the
// writes (a result other than 0) or the commit fail, none. 0, or the failed step's result, with
// *error (when given) the database's text of it, read before the rollback can change it.
int inOneTransaction(SqliteDb* db, const std::function<int()>& writes, QString* error);

} // namespace zor
