/*
 * Pairs an InsertHook, which notes the matching insert, with SQLite's commit hook, which then runs
 * the action.
 */
#include "CommitHook.h"

#include "framework/db/SqliteDb.h"

#include <sqlite3.h>

#include <mutex>
#include <utility>

CommitHook::CommitHook(zor::SqliteDb* db, const std::string& table, const std::string& when,
                       std::function<void()> action)
    : db_(db), action_(std::move(action)),
      insert_(db, table, when, [this] { inserted_ = true; })
{
    std::lock_guard<zor::ConnectionMutex> lock(db_->mutex());
    sqlite3_commit_hook(db_->nativeHandle(), &CommitHook::committing, this);
}

CommitHook::~CommitHook()
{
    std::lock_guard<zor::ConnectionMutex> lock(db_->mutex());
    sqlite3_commit_hook(db_->nativeHandle(), nullptr, nullptr);
}

int CommitHook::committing(void* self)
{
    auto* hook = static_cast<CommitHook*>(self);
    // The insert is tested first, so an earlier commit does not use up the single run. fired_ is
    // set before the action starts, so a nested commit cannot repeat it.
    if (hook->inserted_ && !hook->fired_.exchange(true))
        hook->action_();
    return 0; // the commit goes on
}
