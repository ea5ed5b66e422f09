#pragma once

#include <QString>

namespace zor {
class SqliteDb;
}

// A second connection on a study file that holds a lock on it until destroyed, as another
// process would: a read lock (its open transaction has read, so no other connection can commit
// a write), a write lock (BEGIN IMMEDIATE, so no other connection can write at all) or an
// exclusive lock (BEGIN EXCLUSIVE, as in the middle of a commit: no other connection can even
// read). Meanwhile the waiting connection, when given, gives up on a lock after 100 ms, not its
// five seconds.
class DatabaseLock {
public:
    enum Kind { Read, Write, Exclusive };

    DatabaseLock(const QString& path, Kind kind, zor::SqliteDb* waiting);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    zor::SqliteDb* waiting_;
};
