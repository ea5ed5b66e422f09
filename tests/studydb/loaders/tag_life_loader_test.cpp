/*
 * Runs the tag-life loader on small files and reads back with SQL what it stored, first for
 * ordinary values and then for odd ones. The tests fix two sides of one rule: the loader keeps
 * some values that are no usable times, and the query behind the fits has to leave them out.
 */
#include "LoaderTest.h"

#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/TagLifeDataController.h"

namespace {

using TagLifeLoaderTest = LoaderTest;

TEST_F(TagLifeLoaderTest, LoadsTheAcceptedValuesIntoANewDataset)
{
    TagLifeDataLoader loader(runner());
    loader.setFile(QStringLiteral("tags 2010"), dataPath(QStringLiteral("tl_values.csv")));
    const RunnerReport outcome = run(loader);
    ASSERT_TRUE(outcome.complete);
    EXPECT_EQ(QStringList({"tags 2010|none|-1|0"}),
              rows("SELECT name, survival_curve, truncation_count, estimates_exist FROM "
                   "tag_life_datasets"));
    // 0, the empty line and abc are skipped; values are stored as numbers.
    EXPECT_EQ(QStringList({"12.5|double", "30|double"}),
              rows("SELECT tag_life_data.time, typeof(tag_life_data.time) FROM tag_life_data JOIN "
                   "tag_life_datasets ON tag_life_data.tag_life_dataset_id = tag_life_datasets.id "
                   "ORDER BY tag_life_data.id")
                  .replaceInStrings(QStringLiteral("real"), QStringLiteral("double")));
    // The whole list is compared, so an extra status, such as a closing count of lines, would fail
    // here.
    EXPECT_EQ(QStringList({"Initializing database...", "Scanning \"tl_values.csv\"...",
                           "Loading \"tl_values.csv\"..."}),
              outcome.statuses);
}

TEST_F(TagLifeLoaderTest, EachLoadAddsADataset)
{
    for (int i = 0; i < 2; ++i) {
        TagLifeDataLoader loader(runner());
        loader.setFile(QStringLiteral("same"), dataPath(QStringLiteral("tl_values.csv")));
        ASSERT_TRUE(run(loader).complete);
    }
    // The subquery counts the values of one dataset. Two loads under one name must give 2 and 2;
    // values gathered in one dataset would show as 4 and 0.
    EXPECT_EQ(QStringList({"same|2", "same|2"}),
              rows("SELECT name, (SELECT COUNT(*) FROM tag_life_data WHERE tag_life_dataset_id = "
                   "tag_life_datasets.id) FROM tag_life_datasets ORDER BY id"));
}

TEST_F(TagLifeLoaderTest, AValueWithTwoPointsIsKeptAsText)
{
    TagLifeDataLoader loader(runner());
    loader.setFile(QStringLiteral("odd"), writeFile(QStringLiteral("odd.csv"), "1.2.3\n"));
    ASSERT_TRUE(run(loader).complete);
    EXPECT_EQ(QStringList({"1.2.3|text"}), rows("SELECT time, typeof(time) FROM tag_life_data"));
}

// What the loader stores but is no failure time: "1.2.3" (text) and a 1 followed by 400 zeros
// (infinity). The fits read only the finite positive numbers.
TEST_F(TagLifeLoaderTest, FailureTimesSkipStoredValuesThatAreNoTimes)
{
    TagLifeDataLoader loader(runner());
    // A number of 401 digits, far above the largest double of about 1.8e308.
    const QByteArray huge = "1" + QByteArray(400, '0');
    loader.setFile(QStringLiteral("odd"),
                   writeFile(QStringLiteral("odd.csv"), "30\n1.2.3\n" + huge + "\n12.5\n"));
    ASSERT_TRUE(run(loader).complete);
    // All four values must be in the table, or the next check could pass because the loader had
    // dropped the odd ones.
    ASSERT_EQ(4, rowCount("tag_life_data"));
    const int id = scalar("SELECT id FROM tag_life_datasets").toInt();
    // 30 was stored before 12.5, so the result also shows that the times come back in ascending
    // order.
    EXPECT_EQ(QVector<double>({12.5, 30.0}), TagLifeDataController().failureTimes(id));
}

} // namespace
