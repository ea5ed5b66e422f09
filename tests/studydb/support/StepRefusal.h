#pragma once

#include <atomic>
#include <string>

struct sqlite3_stmt;

namespace zor {
class SqliteDb;
}

// Makes the connection refuse, once, the step that gives the rows-th row of the statements whose
// text contains a fragment: the step fails with SQLite's "interrupted", as a read the database
// gives up on part way, after the rows before it were read. Works through the trace and progress
// callbacks of the connection's SQLite handle while the object lives, on whichever thread steps.
class StepRefusal {
public:
    // rows: at least 1.
    StepRefusal(zor::SqliteDb* db, std::string fragment, int rows);
    ~StepRefusal();
    StepRefusal(const StepRefusal&) = delete;
    StepRefusal& operator=(const StepRefusal&) = delete;

    bool refused() const { return refused_; }

private:
    // Counts the rows of the matching statements.
    static int traced(unsigned kind, void* self, void* statement, void*);
    // Refuses the step that has just reached the row wanted.
    static int progress(void* self);

    zor::SqliteDb* db_;
    const std::string fragment_;
    const int rows_;
    int seen_ = 0;
    std::atomic<bool> refused_{false};
};
