#include "LoaderTest.h"

#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/settings/StudyType.h"

namespace {

class AttributeGroupLoaderTest : public LoaderTest {
protected:
    // A dataset with the tags G00000001 to G00000003.
    void SetUp() override
    {
        LoaderTest::SetUp();
        setStudyType(sorel::SingleReleaseStudy);
        DataLoader history(runner());
        history.setFile(QStringLiteral("study"), dataPath(QStringLiteral("ch_b.csv")));
        ASSERT_TRUE(run(history).complete);
        datasetId_ = history.datasetId();
    }

    RunnerReport load(const QString& path)
    {
        AttributeGroupDataLoader loader(runner());
        loader.setFile(QStringLiteral("ignored"), path);
        loader.setDatasetId(datasetId_);
        RunnerReport outcome = run(loader);
        EXPECT_TRUE(outcome.complete) << loader.errorMessage().toStdString();
        return outcome;
    }

    QStringList attributes() { return rows("SELECT dataset_id, name FROM attributes ORDER BY id"); }

    // attribute name, group name, selected
    QStringList groups()
    {
        return rows("SELECT IFNULL(attributes.name, attribute_groups.attribute_id), "
                    "attribute_groups.name, attribute_groups.selected FROM attribute_groups LEFT "
                    "JOIN attributes ON attribute_groups.attribute_id = attributes.id ORDER BY "
                    "attribute_groups.id");
    }

    // tag code (stored, and of the tag row), attribute name, group name
    QStringList memberships()
    {
        return rows("SELECT attributes_groups_tags.tag_code, tags.tagcode, IFNULL(attributes.name, "
                    "attribute_groups.attribute_id), attribute_groups.name FROM "
                    "attributes_groups_tags JOIN tags ON attributes_groups_tags.tag_id = tags.id "
                    "JOIN attribute_groups ON attributes_groups_tags.attribute_group_id = "
                    "attribute_groups.id LEFT JOIN attributes ON attribute_groups.attribute_id = "
                    "attributes.id ORDER BY attributes_groups_tags.id");
    }

    int datasetId_ = -1;
};

TEST_F(AttributeGroupLoaderTest, HeaderNamesTheAttributes)
{
    load(dataPath(QStringLiteral("ag_header.csv")));
    const QString d = QString::number(datasetId_);
    EXPECT_EQ(QStringList({d + "|Sex", d + "|Origin"}), attributes());
    EXPECT_EQ(QStringList({"Sex|F|1", "Origin|Wild|1", "Sex|M|1", "Origin|Hatchery|1"}), groups());
    EXPECT_EQ(QStringList({"G00000001|G00000001|Sex|F", "G00000001|G00000001|Origin|Wild",
                           "G00000002|G00000002|Sex|M", "G00000002|G00000002|Origin|Hatchery",
                           "G00000003|G00000003|Sex|F", "G00000003|G00000003|Origin|Hatchery"}),
              memberships());
}

TEST_F(AttributeGroupLoaderTest, WithoutHeaderTheFirstLineIsDataToo)
{
    load(dataPath(QStringLiteral("ag_no_header.csv")));
    const QString d = QString::number(datasetId_);
    EXPECT_EQ(QStringList({d + "|attribute 0", d + "|attribute 1"}), attributes());
    EXPECT_EQ(6, rowCount("attributes_groups_tags"));
    EXPECT_EQ(
        QStringList({"G00000001|G00000001|attribute 0|F", "G00000001|G00000001|attribute 1|Wild"}),
        memberships().mid(0, 2));
}

// Lower-case digits and ten characters are no tag codes, so those lines are
// skipped; extra values become groups of no attribute (id 0); a tag the dataset
// does not have is skipped.
TEST_F(AttributeGroupLoaderTest, OddRows)
{
    load(dataPath(QStringLiteral("ag_odd_rows.csv")));
    EXPECT_EQ(QStringList({"Sex|F|1", "0|Tall|1"}), groups());
    EXPECT_EQ(QStringList({"G00000001|G00000001|Sex|F", "G00000003|G00000003|Sex|F",
                           "G00000003|G00000003|0|Tall"}),
              memberships());
}

// A line with a lower-case code is not a tag code, so as the first line it is
// the header.
TEST_F(AttributeGroupLoaderTest, FirstLineWithoutTagCodeIsTheHeader)
{
    load(writeFile(QStringLiteral("lower.csv"), "g00000001,Sex\nG00000002,M\n"));
    EXPECT_EQ(QStringList({QString::number(datasetId_) + "|Sex"}), attributes());
    EXPECT_EQ(QStringList({"G00000002|G00000002|Sex|M"}), memberships());
}

// Only the file's first line names the attributes: after blank lines a header is a later line
// without a tag code, skipped, and the values belong to attribute id 0.
TEST_F(AttributeGroupLoaderTest, OnlyThePhysicalFirstLineNamesTheAttributes)
{
    load(writeFile(QStringLiteral("blank.csv"), "\n\ntag,Sex\nG00000002,M\n"));
    EXPECT_TRUE(attributes().isEmpty());
    EXPECT_EQ(QStringList({"0|M|1"}), groups());
    EXPECT_EQ(QStringList({"G00000002|G00000002|0|M"}), memberships());
}

// Files saved with a UTF-8 byte-order mark: the first tag code is still one.
TEST_F(AttributeGroupLoaderTest, ByteOrderMarkBeforeTheFirstTagCode)
{
    load(writeFile(QStringLiteral("bom.csv"), "\xEF\xBB\xBFG00000001,F\nG00000002,M\n"));
    EXPECT_EQ(QStringList({QString::number(datasetId_) + "|attribute 0"}), attributes());
    EXPECT_EQ(2, rowCount("attributes_groups_tags"));
}

TEST_F(AttributeGroupLoaderTest, ASecondFileReplacesEverything)
{
    load(dataPath(QStringLiteral("ag_header.csv")));
    load(dataPath(QStringLiteral("ag_odd_rows.csv")));
    EXPECT_EQ(QStringList({QString::number(datasetId_) + "|Sex"}), attributes());
    EXPECT_EQ(2, rowCount("attribute_groups"));
    EXPECT_EQ(3, rowCount("attributes_groups_tags"));
}

// The groups the tags followed go with the load, whichever tags they left active.
TEST_F(AttributeGroupLoaderTest, ALoadMakesEveryTagOfTheDatasetActive)
{
    load(dataPath(QStringLiteral("ag_header.csv")));
    exec("UPDATE tags SET active = 0 WHERE id <> (SELECT MIN(id) FROM tags)");
    ASSERT_EQ(1, scalar("SELECT COUNT(*) FROM tags WHERE active = 1").toInt());
    load(dataPath(QStringLiteral("ag_odd_rows.csv")));
    EXPECT_EQ(rowCount("tags"), scalar("SELECT COUNT(*) FROM tags WHERE active = 1").toInt());
}

} // namespace
