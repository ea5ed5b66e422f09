// The exact texts of every SQL builder: callers append clauses to them and rely on
// their blanks.
#include "framework/db/SqliteDb.h"
#include "tests/framework/db/test_models.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using zor::SqliteDb;
using zor_test::ColumnsModel;

namespace {

// One builder call with the exact text it must give. The call is kept as a closure, so it runs in
// the loop and name can label the mismatch.
struct BuilderCase {
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

// No connection is passed to these models, so the builders have only table names, column names and
// types to work from.
class SqlBuilders : public ::testing::Test {
protected:
    ColumnsModel t{"t", {"a", "b", "c", "d"}, {"INTEGER", "TEXT", "TEXT", "DOUBLE"}};
    ColumnsModel p{"p", {"u", "v"}, {"INTEGER", "TEXT"}};
    ColumnsModel settings{"settings",
                          {"id", "key", "position", "value"},
                          {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT", "INTEGER", "TEXT"}};
    ColumnsModel dets{"dets", {"id", "dataset_id"}, {"INTEGER PRIMARY KEY", "INTEGER"}};
};

// Whole strings are compared, so a lost or added blank fails: SELECT and DELETE end in a blank
// unless an ORDER BY closes the text.
TEST_F(SqlBuilders, TextsArePieceByPiece)
{
    // Quoting differs by builder and is part of each expected text: INSERT, CREATE TABLE and DROP
    // TABLE use backticks, while CREATE INDEX and ORDER BY leave names bare. insertSqlNoId()
    // leaves out column 0, and two blanks stand before VALUES.
    const BuilderCase cases[] = {
        {"select with order and where",
         [&] {
             // Positions count from 0 and keep the order given: 3 then 1 sorts by d, then b.
             return t.selectSql({3, 1}, "x = 1");
         },
         "SELECT * FROM t WHERE x = 1 ORDER BY d, b"},
        {"select all ends in a blank", [&] { return t.selectAllSql(); }, "SELECT * FROM t "},
        {"select where only", [&] { return t.selectSql({}, "a = 2"); },
         "SELECT * FROM t WHERE a = 2 "},
        {"select ordered",
         [&] {
             return t.selectSqlOrdered({0, 2});
         },
         "SELECT * FROM t ORDER BY a, c"},
        {"insert from column 0", [&] { return p.insertSql(0); },
         "INSERT INTO p (`u`, `v`)  VALUES (?, ?)"},
        {"insert without id", [&] { return settings.insertSqlNoId(); },
         "INSERT INTO settings (`key`, `position`, `value`)  VALUES (?, ?, ?)"},
        {"delete all ends in a blank", [&] { return t.deleteSql(""); }, "DELETE FROM t "},
        {"delete where", [&] { return t.deleteSql("a = 1"); }, "DELETE FROM t WHERE a = 1 "},
        {"create table", [&] { return SqliteDb::createTableSql(&settings); },
         "CREATE TABLE `settings` (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, "
         "position INTEGER, value TEXT)"},
        {"drop table", [&] { return SqliteDb::dropTableSql(&t); }, "DROP TABLE `t`"},
        {"clear table", [&] { return SqliteDb::clearTableSql(&t); }, "DELETE FROM `t`"},
        {"create index", [&] { return SqliteDb::createIndexSql(&dets, 1); },
         "CREATE INDEX idx_dets_dataset_id ON dets (dataset_id)"},
        {"qualified column", [&] { return settings.qualifiedColumnName(1); }, "`settings`.`key`"},
        {"quoted column", [&] { return settings.quotedColumnName(2); }, "`position`"},
    };
    for (const BuilderCase& c : cases)
        EXPECT_EQ(c.build(), c.expected) << c.name;
}

// Four columns make 0 to 3 the valid range, so 4 is the first position past the end.
TEST_F(SqlBuilders, ColumnOutsideTheModelThrowsIndexOutOfRange)
{
    const std::function<void()> lookups[] = {
        [&] { t.columnName(4); },
        [&] { t.columnType(-1); },
        [&] { t.qualifiedColumnName(7); },
        [&] {
            // Position 1 is valid, so the throw shows that later entries of the list are checked
            // too.
            t.selectSqlOrdered({1, 4});
        },
        [&] { SqliteDb::createIndexSql(&t, 9); },
    };
    for (const auto& lookup : lookups) {
        try {
            lookup();
            // Records the failure without leaving the loop, so the remaining lookups still run.
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Index out of range");
        }
    }
}

TEST_F(SqlBuilders, ModelKeepsItsSchema)
{
    EXPECT_EQ(settings.tableName(), "settings");
    EXPECT_EQ(settings.declaredColumnCount(), 4);
    EXPECT_EQ(settings.columnName(3), "value");
    EXPECT_EQ(settings.columnType(0), "INTEGER PRIMARY KEY AUTOINCREMENT");
    // Differs from the declared count, which is 4 for the same model.
    EXPECT_EQ(settings.columnTotal(), 0);
}

} // namespace
