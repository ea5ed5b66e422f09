// Reading a SELECT's rows straight from SQLite: all of them, or a failure the caller is told of.
#include "framework/db/RowCursor.h"
#include "framework/db/SqliteDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using zor::RowCursor;
using zor::SqliteDb;

namespace {

class RowCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(db.open(dir.filePath(QStringLiteral("study.db")).toStdString()), 0);
        ASSERT_EQ(db.exec("CREATE TABLE n (x INTEGER)"), 0) << db.lastErrorText();
        ASSERT_EQ(db.exec("INSERT INTO n VALUES (1), (2), (3), (4)"), 0) << db.lastErrorText();
    }

    // The values of column 0 that the cursor gave.
    static std::vector<int> read(RowCursor& rows)
    {
        std::vector<int> values;
        while (rows.next())
            values.push_back(rows.intValue(0));
        return values;
    }

    QTemporaryDir dir;
    SqliteDb db;
};

TEST_F(RowCursorTest, ReadsEveryRow)
{
    RowCursor rows(&db, "SELECT x FROM n ORDER BY x");
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4}), read(rows));
    EXPECT_FALSE(rows.failed());
    EXPECT_NO_THROW(rows.throwIfFailed());
}

// The third row's value cannot be computed. In rowid order each row is computed when it is
// stepped to (no sort computes them all first), so the step to it fails after two rows were read.
TEST_F(RowCursorTest, AStepThatFailsEndsTheRowsAndSaysWhy)
{
    RowCursor rows(&db, "SELECT CASE WHEN x = 3 THEN abs(-9223372036854775807 - 1) ELSE x END "
                        "FROM n ORDER BY rowid");
    EXPECT_EQ(std::vector<int>({1, 2}), read(rows));
    EXPECT_FALSE(rows.next());
    EXPECT_TRUE(rows.failed());
    EXPECT_EQ("integer overflow", rows.errorText());
    EXPECT_EQ("integer overflow", db.lastErrorText());
    try {
        rows.throwIfFailed();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("integer overflow", e.what());
    }
}

TEST_F(RowCursorTest, AStatementThatDoesNotRunGivesNoRowsAndFails)
{
    RowCursor rows(&db, "SELECT x FROM missing");
    EXPECT_TRUE(read(rows).empty());
    EXPECT_TRUE(rows.failed());
    EXPECT_EQ("no such table: missing", rows.errorText());
    EXPECT_THROW(rows.throwIfFailed(), std::runtime_error);
}

} // namespace
