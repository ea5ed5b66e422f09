#pragma once

#include "studydb/schema/TableId.h"

#include <QStringList>
#include <QVector>

#include <array>
#include <initializer_list>
#include <string>

namespace zor {
class DbModel;
class SqliteDb;
} // namespace zor

namespace sorel {

// The study database's connection and the table models one query needs, taken
// from SorelDB at the moment of the call. Before the database has opened it is
// not ready, and the query gives its "not available" answer.
class StudyTables {
public:
    explicit StudyTables(std::initializer_list<int> tableIds);

    // The connection exists and every asked model is registered.
    bool isReady() const { return ready_; }
    zor::SqliteDb* db() const { return db_; }
    zor::DbModel* model(int tableId) const;

    // Column 0 of every row of sql, in order; empty when nothing matches.
    QVector<int> intColumn(const std::string& sql) const;
    QStringList stringColumn(const std::string& sql) const;

private:
    zor::SqliteDb* db_ = nullptr;
    std::array<zor::DbModel*, TableCount> models_{};
    bool ready_ = false;
};

// The error text of work asked of the study database before it is open.
inline QString noStudyDatabaseText()
{
    return QStringLiteral("No study database is open.");
}

// An id or code the program made, as it is written into SQL text.
inline std::string sqlInt(int value)
{
    return std::to_string(value);
}

} // namespace sorel
