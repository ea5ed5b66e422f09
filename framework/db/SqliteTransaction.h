#pragma once

#include "framework/db/ConnectionMutex.h"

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

} // namespace zor
