/*
 * Binds an SQL function to the object and adds a trigger that calls it, so a matching insert leads
 * through SQLite into call() and on to the action.
 */
#include "InsertHook.h"

#include "framework/db/SqliteDb.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

namespace {

// Registering this name again replaces the earlier function, so a connection has room for one hook
// at a time.
const char* const hookFunction = "insert_hook";

} // namespace

InsertHook::InsertHook(zor::SqliteDb* db, const std::string& table, const std::string& when,
                       std::function<void()> action)
    : db_(db), trigger_("insert_hook_at_" + table), action_(std::move(action))
{
    std::lock_guard<zor::ConnectionMutex> lock(db_->mutex());
    sqlite3* handle = db_->nativeHandle();
    sqlite3_create_function(handle, hookFunction, 0, SQLITE_UTF8, this, &InsertHook::call, nullptr,
                            nullptr);
    // For table bins and condition NEW.id = 3 the trigger is insert_hook_at_bins, AFTER INSERT ON
    // main.bins WHEN NEW.id = 3.
    const std::string sql = "CREATE TEMP TRIGGER " + trigger_ + " AFTER INSERT ON main." + table +
                            (when.empty() ? std::string() : " WHEN " + when) + " BEGIN SELECT " +
                            hookFunction + "(); END";
    sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
}

InsertHook::~InsertHook()
{
    std::lock_guard<zor::ConnectionMutex> lock(db_->mutex());
    sqlite3* handle = db_->nativeHandle();
    // The trigger goes before its function, so no insert can call a function that is no longer
    // there.
    sqlite3_exec(handle, ("DROP TRIGGER IF EXISTS temp." + trigger_).c_str(), nullptr, nullptr,
                 nullptr);
    sqlite3_create_function(handle, hookFunction, 0, SQLITE_UTF8, nullptr, nullptr, nullptr,
                            nullptr);
}

void InsertHook::call(sqlite3_context* context, int, sqlite3_value**)
{
    auto* hook = static_cast<InsertHook*>(sqlite3_user_data(context));
    sqlite3_result_null(context);
    // The flag is set before the action runs, so a matching insert made by the action itself does
    // not start it again.
    if (!hook->fired_.exchange(true))
        hook->action_();
}
