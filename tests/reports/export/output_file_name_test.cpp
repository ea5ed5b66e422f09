/*
 * Checks how name parts and dataset names turn into output paths that stay in the chosen folder.
 * Separators and parent steps inside a part become underscores, parts are joined to the prefix
 * with "_", and the prefix itself keeps its slashes. The dataset test needs the database fixture
 * because datasetBaseName looks the name up by id.
 */
#include "reports/export/OutputFileName.h"
#include "tests/studydb/support/StudyDbTest.h"

#include <gtest/gtest.h>

using namespace sorel;

TEST(OutputFileName, SeparatorsAndParentStepsBecomeUnderscores)
{
    // Pairs of dots are taken from the left: "..." becomes "_" plus the dot left over, and "../x"
    // gives one underscore for the dots and one for the slash. A single dot stays.
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {{"Weir", "Weir"}, {"a/b", "a_b"}, {"a\\b", "a_b"}, {"..", "_"},
                 {"../x", "__x"},  {"a.b", "a.b"}, {"...", "_."},   {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(safeFileNamePart(QString::fromLatin1(c.name)), QString::fromLatin1(c.safe))
            << c.name;
    // The part ".." turns into "_" and follows the joining "_", hence the two underscores before
    // ".png".
    EXPECT_EQ(outputFileName(
                  QStringLiteral("dir/out"),
                  {QStringLiteral("TagLifeByDet"), QStringLiteral("T/1"), QStringLiteral("..")},
                  QStringLiteral("png")),
              QStringLiteral("dir/out_TagLifeByDet_T_1__.png"));
    EXPECT_EQ(
        outputFileName(QStringLiteral("dir/out"), {QStringLiteral("Cjs")}, QStringLiteral("rtf")),
        QStringLiteral("dir/out_Cjs.rtf"));
    EXPECT_EQ(prefixedName(QStringLiteral("dir/out"), {QStringLiteral("Hatchery/Net")}),
              QStringLiteral("dir/out_Hatchery_Net"));
}

using DatasetBaseName = StudyDbTest;

// The part of the dataset's name before its first ".", made safe: a name from an input file
// never leads an output out of the chosen folder.
TEST_F(DatasetBaseName, IsTheNameUpToItsFirstDotMadeSafe)
{
    // The cut comes before the replacement: "up/river.csv" is first "up/river", then "up_river". A
    // leading dot leaves an empty base.
    const struct {
        const char* name;
        const char* base;
    } cases[] = {{"chinook.2024.csv", "chinook"},
                 {"steelhead", "steelhead"},
                 {"up/river.csv", "up_river"},
                 {"a\\b", "a_b"},
                 {".hidden", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(datasetBaseName(addDataset(QString::fromLatin1(c.name))),
                  QString::fromLatin1(c.base))
            << c.name;
    // An id without a dataset gives an empty name.
    EXPECT_EQ(datasetBaseName(-1), QString());
    EXPECT_EQ(outputPrefix(QStringLiteral("/out"), QStringLiteral("chinook")),
              QStringLiteral("/out/chinook"));
}
