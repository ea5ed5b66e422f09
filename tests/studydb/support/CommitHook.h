#pragma once

#include "InsertHook.h"

#include <atomic>
#include <functional>
#include <string>

namespace zor {
class SqliteDb;
}

// Runs an action of the test's own inside the commit of the transaction that inserted the first
// row matching a condition into a table: on the committing thread, once, as the commit goes
// through (the action cannot stop it). What the action does comes after the committing code's
// last look before its commit, as something that comes just too late for it.
class CommitHook {
public:
    // table and when: as InsertHook's.
    CommitHook(zor::SqliteDb* db, const std::string& table, const std::string& when,
               std::function<void()> action);
    ~CommitHook();
    CommitHook(const CommitHook&) = delete;
    CommitHook& operator=(const CommitHook&) = delete;

    bool fired() const { return fired_.load(); }

private:
    // SQLite's commit hook: runs the action at the first commit after the insert.
    static int committing(void* self);

    zor::SqliteDb* db_;
    std::function<void()> action_;
    std::atomic<bool> inserted_{false};
    std::atomic<bool> fired_{false};
    InsertHook insert_;
};
