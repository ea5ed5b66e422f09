/*
 * Checks the queries on attribute groups, dataset attributes and tags against a small study that
 * the fixture builds row by row with SQL. It holds two tags in the first release and one in the
 * second, spread over two groups of one attribute, and a third group without tags under another
 * attribute. The first tests read counts, ids and names and switch the active flag of the tags.
 * The derived fixture at the end then repeats one such switch while something refuses it, and
 * expects the flags to be as they were.
 */
#include "../support/DatabaseLock.h"
#include "../support/StudyDbTest.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "studydb/queries/AttributeGroupsController.h"
#include "studydb/queries/DatasetAttributesController.h"
#include "studydb/queries/TagsController.h"

#include <memory>
#include <mutex>
#include <ostream>

namespace {

class AttributesTagsTest : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        release1 = addRelease(dataset, QStringLiteral("r1"));
        release2 = addRelease(dataset, QStringLiteral("r2"));
        bin1 = addBin(release1, QStringLiteral("L"));
        bin2 = addBin(release2, QStringLiteral("L"));
        tag1 = addTag(dataset, bin1, QStringLiteral("G00000001"));
        tag2 = addTag(dataset, bin1, QStringLiteral("G00000002"));
        tag3 = addTag(dataset, bin2, QStringLiteral("G00000003"));
        const int attribute = 1;
        // Group b is inserted before group a, so that order by id and order by name differ and a
        // test can tell them apart.
        groupB = addGroup(attribute, QStringLiteral("b"));
        groupA = addGroup(attribute, QStringLiteral("a"));
        groupOther = addGroup(2, QStringLiteral("c"));
        addMember(groupB, tag1);
        addMember(groupB, tag2);
        addMember(groupA, tag3);
    }

    // A new group starts selected.
    int addGroup(int attribute, const QString& name)
    {
        return insert("INSERT INTO attribute_groups (attribute_id, name, selected) "
                      "VALUES (?, ?, 1)",
                      {attribute, name});
    }

    void addMember(int group, int tag)
    {
        insert("INSERT INTO attributes_groups_tags (tag_code, attribute_group_id, tag_id) "
               "VALUES ('', ?, ?)",
               {group, tag});
    }

    // Lists the ids in the order tag1, tag2, tag3, so a test can compare the result with a fixed
    // list.
    QVector<int> activeTags()
    {
        QVector<int> ids;
        for (int tag : {tag1, tag2, tag3}) {
            if (scalar("SELECT active FROM tags WHERE id = " + std::to_string(tag)).toInt() == 1)
                ids.append(tag);
        }
        return ids;
    }

    int dataset = 0, release1 = 0, release2 = 0, bin1 = 0, bin2 = 0;
    int tag1 = 0, tag2 = 0, tag3 = 0, groupA = 0, groupB = 0, groupOther = 0;
    AttributeGroupsController attributes;
    TagsController tags;
};

TEST_F(AttributesTagsTest, GroupsOfOneAttributeOrOfAll)
{
    // The names come back by id, which puts b first, while groupIds further down gives the ids in
    // the order of the names, a first.
    EXPECT_EQ(QList<int>({groupB, groupA}), attributes.groupNames(1).keys());
    EXPECT_EQ(QStringLiteral("a"), attributes.groupNames(1).value(groupA));
    EXPECT_EQ(3, attributes.groupNames(-1).size());
    EXPECT_EQ(QList<int>({groupA, groupB}), attributes.groupIds(1));
    // -1 means every attribute to groupNames, which returns all 3 groups, but gives groupIds
    // nothing to match.
    EXPECT_TRUE(attributes.groupIds(-1).isEmpty());
    EXPECT_EQ(1, attributes.attributeId(groupA));
    EXPECT_EQ(2, attributes.attributeId(groupOther));
    // groupOther was inserted last, so the next id belongs to no group.
    EXPECT_EQ(-1, attributes.attributeId(groupOther + 1));
}

TEST_F(AttributesTagsTest, AttributesOfOneDatasetByIdWithNames)
{
    const int other = addDataset(QStringLiteral("e"));
    // 7 is inserted before 4, so the order of the result cannot come from the order of insertion.
    insert("INSERT INTO attributes (id, dataset_id, name) VALUES (7, ?, 'size')", {dataset});
    insert("INSERT INTO attributes (id, dataset_id, name) VALUES (4, ?, 'origin')", {dataset});
    insert("INSERT INTO attributes (id, dataset_id, name) VALUES (5, ?, 'sex')", {other});
    DatasetAttributesController controller;
    const QMap<int, QString> names = controller.attributes(dataset);
    EXPECT_EQ(QList<int>({4, 7}), names.keys());
    EXPECT_EQ(QStringList({"origin", "size"}), QStringList(names.values()));
    EXPECT_EQ(QList<int>({5}), controller.attributes(other).keys());
    EXPECT_TRUE(controller.attributes(-1).isEmpty());
}

TEST_F(AttributesTagsTest, CountsLeaveOutWhatIsEmpty)
{
    const QMap<int, int> groups = attributes.groupCounts();
    EXPECT_EQ(QList<int>({1, 2}), groups.keys());
    EXPECT_EQ(2, groups.value(1));
    const QMap<int, int> members = attributes.groupTagCounts(1);
    EXPECT_EQ(2, members.value(groupB));
    EXPECT_EQ(1, members.value(groupA));
    // groupOther has no tags and is left out of the map, not listed with 0. With -1 only the two
    // groups that have tags remain of the three.
    EXPECT_FALSE(attributes.groupTagCounts(2).contains(groupOther));
    EXPECT_EQ(2, attributes.groupTagCounts(-1).size());
}

TEST_F(AttributesTagsTest, SelectionOfEveryGroupAtOnce)
{
    // The groups start selected, so they are cleared first; otherwise setting them all would prove
    // nothing.
    attributes.setAllSelected(false);
    EXPECT_EQ(0, scalar("SELECT SUM(selected) FROM attribute_groups").toInt());
    attributes.setAllSelected(true);
    EXPECT_EQ(3, scalar("SELECT SUM(selected) FROM attribute_groups").toInt());
}

TEST_F(AttributesTagsTest, TagIdMatchesTheCodeLiterally)
{
    EXPECT_EQ(tag2, tags.tagId(dataset, QStringLiteral("G00000002")));
    EXPECT_EQ(-1, tags.tagId(dataset, QStringLiteral("G0000000F")));
    EXPECT_EQ(-1, tags.tagId(dataset + 1, QStringLiteral("G00000002")));
    // Quotes and SQL in a code must be matched as plain text. The first of these would match every
    // tag if it were pasted into the statement, and the row count below shows that the second
    // deleted nothing.
    EXPECT_EQ(-1, tags.tagId(dataset, QStringLiteral("x' OR '1'='1")));
    EXPECT_EQ(-1, tags.tagId(dataset, QStringLiteral("\"; DELETE FROM tags; --")));
    EXPECT_EQ(3, rowCount("tags"));
}

TEST_F(AttributesTagsTest, ActiveTagCountsAndBins)
{
    // tag3 is the only tag of release2 and bin2, so both must vanish from the results, not appear
    // with a count of 0.
    exec("UPDATE tags SET active = 0 WHERE id = " + std::to_string(tag3));
    const QMap<int, int> counts = tags.activeTagCounts(dataset);
    EXPECT_EQ(QList<int>({release1}), counts.keys());
    EXPECT_EQ(2, counts.value(release1));
    EXPECT_EQ(QVector<int>({bin1}), tags.activeBinIds(dataset));
    EXPECT_EQ(0, tags.setAllActive(dataset, false));
    EXPECT_TRUE(tags.activeTagCounts(dataset).isEmpty());
    EXPECT_TRUE(tags.activeBinIds(dataset).isEmpty());
}

// Only code-1 detections of active tags at the site of sequence 1 count, per release.
TEST_F(AttributesTagsTest, ActiveTagsSeenAtTheFirstSite)
{
    const int first = addSite(dataset, 1, QStringLiteral("Weir"));
    const int second = addSite(dataset, 2, QStringLiteral("Mouth"));
    const auto detect = [&](int tag, int site, const char* code) {
        insert("INSERT INTO dets (dataset_id, tag_id, site_id, hist, time) VALUES (?, ?, ?, ?, 0)",
               {dataset, tag, site, QString::fromLatin1(code)});
    };
    detect(tag1, first, "1");
    detect(tag2, first, "1");
    detect(tag2, second, "1");
    detect(tag3, first, "2");
    detect(tag3, second, "1");
    // tag1 and tag2 have code 1 at the first site, which gives release1 its 2; the second
    // detection of tag2 is at the other site and adds nothing. tag3 has code 2 at the first site
    // and code 1 only at the second, so release2 has no entry.
    EXPECT_EQ((QMap<int, int>{{release1, 2}}), tags.firstSiteDetectionCounts(dataset));
    exec("UPDATE tags SET active = 0 WHERE id = " + std::to_string(tag1));
    EXPECT_EQ((QMap<int, int>{{release1, 1}}), tags.firstSiteDetectionCounts(dataset));
    EXPECT_TRUE(tags.firstSiteDetectionCounts(dataset + 1).isEmpty());
}

TEST_F(AttributesTagsTest, ActivatingGroupsLeavesOnlyTheirTagsActive)
{
    EXPECT_EQ(zor::SQL_DONE, tags.activateAttributeGroup(dataset, groupA));
    EXPECT_EQ(QVector<int>({tag3}), activeTags());
    // With groups given, success shows as SQL_DONE; with an empty list, which makes every tag
    // inactive, it shows as 0.
    EXPECT_EQ(zor::SQL_DONE, tags.activateAttributeGroups(dataset, {groupA, groupB}));
    EXPECT_EQ(QVector<int>({tag1, tag2, tag3}), activeTags());
    EXPECT_EQ(0, tags.activateAttributeGroups(dataset, {}));
    EXPECT_TRUE(activeTags().isEmpty());
    EXPECT_EQ(0, tags.setAllActive(dataset, true));
    EXPECT_EQ(3, activeTags().size());
}

// What refuses a change of the active tags.
enum class Refusal {
    OpenTransaction, // the connection is inside a transaction already: the begin fails
    WriteLock,       // another connection writes: the first write fails
    ReadLock,        // another connection reads: the commit fails
    LaterGroup,      // a trigger refuses the tags of the second group
};

struct RefusedActivation {
    const char* name;
    Refusal refusal;
    const char* error; // the database's text
};

void PrintTo(const RefusedActivation& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedActivationTest : public AttributesTagsTest,
                              public ::testing::WithParamInterface<RefusedActivation> {
protected:
    bool inTransaction()
    {
        const std::lock_guard<zor::ConnectionMutex> hold(db()->mutex());
        return db()->inTransaction();
    }
};

// A change of the active tags that any step refuses stores none of its steps and says why: the
// tags stay as they were, and it leaves no transaction of its own open (nor ends another's).
TEST_P(RefusedActivationTest, StoresNothingAndGivesTheDatabasesText)
{
    const RefusedActivation& c = GetParam();
    // Only groupA's tag is active; groupB, then groupA, would make all three active.
    ASSERT_EQ(zor::SQL_DONE, tags.activateAttributeGroup(dataset, groupA));
    // The order {groupB, groupA} matters: tag3 belongs to groupA, so the tags of groupB have been
    // made active by the time the trigger refuses. The condition on NEW.active lets the step that
    // makes tags inactive pass.
    if (c.refusal == Refusal::LaterGroup)
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.active = 1 AND NEW.id = " +
             std::to_string(tag3) + " BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    // Declared outside the block below because it has to stay open through the call and the checks
    // after it.
    std::unique_ptr<zor::SqliteTransaction> open;
    if (c.refusal == Refusal::OpenTransaction) {
        open = std::make_unique<zor::SqliteTransaction>(db());
        ASSERT_EQ(0, open->begun());
    }

    int result = 0;
    QString error;
    {
        // The lock lives only for the call, so the tags can be read afterwards without
        // interference.
        std::unique_ptr<DatabaseLock> lock;
        if (c.refusal == Refusal::WriteLock || c.refusal == Refusal::ReadLock)
            lock = std::make_unique<DatabaseLock>(
                databasePath(),
                c.refusal == Refusal::WriteLock ? DatabaseLock::Write : DatabaseLock::Read, db());
        result = tags.activateAttributeGroups(dataset, {groupB, groupA}, &error);
    }
    EXPECT_FALSE(TagsController::activated(result)) << result;
    EXPECT_EQ(QString::fromLatin1(c.error), error);
    // With a transaction still open this reads on the same connection and would see a change that
    // is not committed. The check is repeated at the end, when no transaction is left.
    EXPECT_EQ(QVector<int>({tag3}), activeTags());
    if (c.refusal == Refusal::OpenTransaction) {
        EXPECT_TRUE(inTransaction());
        // Destroying the object must end its transaction, as the next check expects none.
        open.reset();
    }
    EXPECT_FALSE(inTransaction());
    EXPECT_EQ(QVector<int>({tag3}), activeTags());
}

// The name of each case becomes the end of the test's name, so it may hold only letters, digits
// and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedActivationTest,
    ::testing::Values(
        RefusedActivation{"TransactionAlreadyOpen", Refusal::OpenTransaction,
                          "cannot start a transaction within a transaction"},
        RefusedActivation{"FileLockedForWriting", Refusal::WriteLock, "database is locked"},
        RefusedActivation{"FileLockedForReading", Refusal::ReadLock, "database is locked"},
        RefusedActivation{"LaterGroupRefused", Refusal::LaterGroup, "refused here"}),
    [](const ::testing::TestParamInfo<RefusedActivation>& info) { return info.param.name; });

} // namespace
