#pragma once

#include <sqlite3.h>

namespace sorel_test {

// While alive, SQLite connections opened in this process give up at once on a lock another
// connection holds, whatever their busy time-out: they open through a copy of SQLite's default
// file system whose sleeps return at once, and SQLite's busy wait counts its sleeps, not the
// time they took. A connection keeps the file system it was opened with, so one opened meanwhile
// waits no more for the rest of its life; the program's connection opens afresh with each open.
class InstantLockWait {
public:
    InstantLockWait() : previous_(sqlite3_vfs_find(nullptr))
    {
        sqlite3_vfs_register(&instant(previous_), 1);
    }
    ~InstantLockWait() { sqlite3_vfs_register(previous_, 1); }
    InstantLockWait(const InstantLockWait&) = delete;
    InstantLockWait& operator=(const InstantLockWait&) = delete;

private:
    // Made once and kept for the process: connections opened through it may outlive this object.
    static sqlite3_vfs& instant(const sqlite3_vfs* original)
    {
        static sqlite3_vfs vfs = [original] {
            sqlite3_vfs copy = *original;
            copy.zName = "instant-lock-wait";
            copy.xSleep = [](sqlite3_vfs*, int microseconds) { return microseconds; };
            return copy;
        }();
        return vfs;
    }

    sqlite3_vfs* previous_;
};

} // namespace sorel_test
