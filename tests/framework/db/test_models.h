/*
 * Table models for the tests, built from plain lists of column names and types so that a test can
 * state its schema in place, with a count of the onTableReset() calls.
 */
#pragma once

#include "framework/db/DbModel.h"

#include <QList>

#include <string>

namespace zor_test {

// A table model declared the way the application declares its models.
class ColumnsModel : public zor::DbModel {
public:
    // The length of names sets the column count, so types needs an entry for each name.
    ColumnsModel(const std::string& table, std::initializer_list<const char*> names,
                 std::initializer_list<const char*> types, zor::SqliteDb* db = nullptr,
                 QList<int> indexes = {})
        : DbModel(table, static_cast<int>(names.size()), db), indexes_(std::move(indexes))
    {
        setColumns(static_cast<int>(names.size()), names.begin(), types.begin());
    }

    QList<int> indexColumns() const override { return indexes_; }
    void onTableReset() override { ++resets; }

    int resets = 0;

private:
    QList<int> indexes_;
};

// id, name TEXT, amount DOUBLE
inline ColumnsModel* makeItemsModel(zor::SqliteDb* db = nullptr, const std::string& table = "items")
{
    // The caller owns the new model.
    return new ColumnsModel(table, {"id", "name", "amount"},
                            {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT", "DOUBLE"}, db);
}

} // namespace zor_test
