#include "framework/db/ConnectionMutex.h"

#include "framework/db/SqliteDb.h"

namespace zor {

void ConnectionMutex::lock()
{
    if (mutex_.try_lock()) {
        ++depth_;
        return;
    }
    ++waiters_;
    ++waits_;
    mutex_.lock();
    --waiters_;
    ++depth_;
}

bool ConnectionMutex::try_lock()
{
    if (!mutex_.try_lock())
        return false;
    ++depth_;
    return true;
}

void ConnectionMutex::unlock()
{
    if (depth_ > 1 || !db_.idleWanted()) {
        --depth_;
        mutex_.unlock();
        return;
    }
    // The connection is free once this hold ends, unless a transaction stays open.
    const bool idle = !db_.inTransaction();
    --depth_;
    mutex_.unlock();
    if (idle)
        db_.notifyIdle();
}

} // namespace zor
