/*
 * Checks which directory and file name splitPath returns for a table of paths, including ones with
 * no separator or nothing after it.
 */
#include "numerics/statistics/SplitPath.h"

#include <gtest/gtest.h>

TEST(SplitPathTest, SplitsAtTheLastSeparator)
{
    struct Case {
        QString path, directory, file;
    };
    // At run time "\\\\" is two backslashes, which split like one slash; "a//b" splits at its
    // second slash.
    const Case cases[] = {
        {"C:/data/run1.csv", "C:/data", "run1.csv"},
        {"/home/user/studies/run 2.csv", "/home/user/studies", "run 2.csv"},
        {"C:\\\\data\\\\run1.csv", "C:\\\\data", "run1.csv"},
        // Single backslashes are no separator: the whole path is both parts.
        {"C:\\data\\run1.csv", "C:\\data\\run1.csv", "C:\\data\\run1.csv"},
        {"run1.csv", "run1.csv", "run1.csv"},
        {"a//b", "a/", "b"},
        {"/data/", "/data", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto [directory, file] = zor::splitPath(c.path);
        EXPECT_EQ(directory, c.directory);
        EXPECT_EQ(file, c.file);
    }
}
