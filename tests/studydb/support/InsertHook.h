#pragma once

#include <atomic>
#include <functional>
#include <string>

struct sqlite3_context;
struct sqlite3_value;

namespace zor {
class SqliteDb;
}

// Runs an action of the test's own when the first row that matches a condition is inserted into
// a table on the connection: on the thread that writes the row, inside its statement and its
// transaction, once. The trigger is a temporary one (it lives with the connection, not in the
// file) that calls a function of this object.
class InsertHook {
public:
    // table: the table whose inserts are watched; when: an SQL condition on NEW (empty: any
    // row).
    InsertHook(zor::SqliteDb* db, const std::string& table, const std::string& when,
               std::function<void()> action);
    ~InsertHook();
    InsertHook(const InsertHook&) = delete;
    InsertHook& operator=(const InsertHook&) = delete;

    bool fired() const { return fired_.load(); }

private:
    // The trigger's function: runs the action the first time.
    static void call(sqlite3_context* context, int, sqlite3_value**);

    zor::SqliteDb* db_;
    std::string trigger_;
    std::function<void()> action_;
    std::atomic<bool> fired_{false};
};
