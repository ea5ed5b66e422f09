/*
 * Counts rows in SQLite's trace callback and interrupts the statement from its progress callback;
 * seen_ carries the count from one to the other. Both callbacks hold a plain pointer to the
 * object, so the destructor removes them.
 */
#include "StepRefusal.h"

#include "framework/db/SqliteDb.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <utility>

StepRefusal::StepRefusal(zor::SqliteDb* db, std::string fragment, int rows)
    : db_(db), fragment_(std::move(fragment)), rows_(rows)
{
    std::lock_guard<zor::ConnectionMutex> lock(db_->mutex());
    sqlite3* handle = db_->nativeHandle();
    sqlite3_trace_v2(handle, SQLITE_TRACE_ROW, &StepRefusal::traced, this);
    // Asked every instruction, and as a step returns: the step that gave the row wanted fails.
    sqlite3_progress_handler(handle, 1, &StepRefusal::progress, this);
}

StepRefusal::~StepRefusal()
{
    std::lock_guard<zor::ConnectionMutex> lock(db_->mutex());
    sqlite3* handle = db_->nativeHandle();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

int StepRefusal::traced(unsigned kind, void* self, void* statement, void*)
{
    auto* refusal = static_cast<StepRefusal*>(self);
    if (kind != SQLITE_TRACE_ROW || refusal->refused_)
        return 0;
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    // The text is the SQL as prepared, with placeholders and not bound values. Matching statements
    // share one count.
    if (sql && std::strstr(sql, refusal->fragment_.c_str()))
        ++refusal->seen_;
    return 0;
}

int StepRefusal::progress(void* self)
{
    auto* refusal = static_cast<StepRefusal*>(self);
    // With rows_ at 3, counts 1 and 2 pass and the third row brings the refusal.
    if (refusal->refused_ || refusal->seen_ < refusal->rows_)
        return 0;
    // Set before the interrupt is returned, so later statements run undisturbed.
    refusal->refused_ = true;
    return 1;
}
