/*
 * Runs string-keyed variant maps through checkMapFromVariantMap and compares the result, a map
 * from (row, column) pairs to booleans, first one key at a time for the parsing and then as a
 * whole grid.
 */
#include "estimation/likelihood/CheckMap.h"

#include <gtest/gtest.h>

using sorel::CheckMap;
using sorel::checkMapFromVariantMap;

// Keys "row:column" as the check grids store them; a part that is not a number reads as 0.
TEST(CheckMapFromVariantMap, SplitsKeysAndConvertsValues)
{
    const struct {
        const char* key;
        QVariant value;
        int row;
        int column;
        bool checked;
    } cases[] = {
        {"2:3", true, 2, 3, true},
        {"10:1", false, 10, 1, false},
        {"07:08", QStringLiteral("true"), 7, 8, true}, // base 10, not octal
        {"4:5", QStringLiteral("false"), 4, 5, false},
        {"6:7", 1, 6, 7, true},
        {"x:2", true, 0, 2, true},
        {"3:y", true, 3, 0, true},
        {"9", true, 9, 0, true}, // no column part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const CheckMap cells = checkMapFromVariantMap({{QString::fromLatin1(c.key), c.value}});
        // Stops the test before firstKey() and first(), which need a non-empty map; with exactly
        // one entry, the first is the converted one.
        ASSERT_EQ(1, cells.size());
        EXPECT_EQ(qMakePair(c.row, c.column), cells.firstKey());
        EXPECT_EQ(c.checked, cells.first());
    }
}

TEST(CheckMapFromVariantMap, KeepsEveryCellOfTheGrid)
{
    const CheckMap cells = checkMapFromVariantMap({{QStringLiteral("1:2"), true},
                                                   {QStringLiteral("0:1"), false},
                                                   {QStringLiteral("1:0"), true}});
    // The unchecked cell 0:1 must stay as an entry holding false, and 1:0 and 1:2 must not
    // collapse although they share a row.
    const CheckMap expected{
        {qMakePair(0, 1), false}, {qMakePair(1, 0), true}, {qMakePair(1, 2), true}};
    EXPECT_EQ(expected, cells);
    EXPECT_TRUE(checkMapFromVariantMap({}).isEmpty());
}
