/*
 * Checks how releases are assigned to the groups V1, R1, R2 and R3, stored as codes 1 to 4 in
 * groups_releases, and how each study design uses them. The study type and the virtual-release
 * flag sit in the shared SorelSettings object, where designReleaseIds, releaseGroup,
 * groupReleasePairs and designGroups find them, so setDesign has to run before those calls. The
 * default assignment and the completeness check get the study type as an argument instead.
 * Assignments are written by the controller or directly by SQL and compared as pairs of group and
 * release.
 */
#include "../support/StudyDbTest.h"

#include "framework/db/TableData.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QPair>
#include <QVector>

namespace {

using Pairs = QVector<QPair<int, int>>;

class GroupsTest : public StudyDbTest {
protected:
    // The values stay in the shared object until they are set again, so a second call changes the
    // design for a controller that already exists.
    void setDesign(int studyType, bool usingVirtualRelease)
    {
        SorelSettings::instance()->setValue(sorel::StudyTypeKey, studyType);
        SorelSettings::instance()->setValue(sorel::UsingVirtualReleaseKey, usingVirtualRelease);
    }

    // The ids come back in creation order, so index 0 is release number 1 of the default cases.
    QVector<int> addReleases(int dataset, int count)
    {
        QVector<int> ids;
        for (int i = 0; i < count; ++i)
            ids.append(addRelease(dataset, QStringLiteral("r%1").arg(i)));
        return ids;
    }

    // Bypasses the controller, so a release can be given several groups, or a code outside 1 to 4.
    void assign(int group, int release)
    {
        insert("INSERT INTO groups_releases (group_id, release_id) VALUES (?, ?)",
               {group, release});
    }

    // The stored assignments in insertion order.
    Pairs storedPairs()
    {
        zor::TableData data(db(), "SELECT group_id, release_id FROM groups_releases ORDER BY id");
        Pairs pairs;
        for (int row = 0; row < data.rows(); ++row)
            pairs.append({data.intValue(row, 0), data.intValue(row, 1)});
        return pairs;
    }

    GroupsReleasesController groups;
};

// Default roles: (group code, 1-based release number in id order) in insertion order.
struct DefaultCase {
    int studyType;
    int releases;
    // {4, 2} means that group 4 gets the second release; an empty list means that the dataset ends
    // up with no assignment.
    QVector<QPair<int, int>> expected;
};

TEST_F(GroupsTest, DefaultAssignmentOfEachDesign)
{
    // Type 0 gives the first release both groups 2 and 1. Type 1 gives the first release group 2
    // and the second group 3, or both to a single release. Type 2 works from the end: the last
    // release gets 4, the one before it 3, and all earlier ones 1, so five releases give 1, 1, 1,
    // 3, 4. With fewer than three, the first release fills more than one group. An unknown type
    // such as 7 assigns nothing.
    const QVector<DefaultCase> cases = {
        {0, 0, {}},
        {0, 1, {{2, 1}, {1, 1}}},
        {0, 2, {{2, 1}, {1, 1}}},
        {0, 3, {{2, 1}, {1, 1}}},
        {1, 0, {}},
        {1, 1, {{2, 1}, {3, 1}}},
        {1, 2, {{2, 1}, {3, 2}}},
        {1, 3, {{2, 1}, {3, 2}}},
        {2, 0, {}},
        {2, 1, {{1, 1}, {3, 1}, {4, 1}}},
        {2, 2, {{1, 1}, {3, 1}, {4, 2}}},
        {2, 3, {{1, 1}, {3, 2}, {4, 3}}},
        {2, 4, {{1, 1}, {1, 2}, {3, 3}, {4, 4}}},
        {2, 5, {{1, 1}, {1, 2}, {1, 3}, {3, 4}, {4, 5}}},
        {7, 3, {}},
    };
    for (const DefaultCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("design %1, %2 releases")
                         .arg(c.studyType)
                         .arg(c.releases)
                         .toStdString());
        // Each round starts with both tables empty, as the whole content of groups_releases is
        // compared at the end. The datasets of earlier rounds remain, without releases.
        exec("DELETE FROM releases");
        exec("DELETE FROM groups_releases");
        // Another dataset's roles stay; the dataset's own earlier roles go.
        const int other = addRelease(addDataset(QStringLiteral("other")), QStringLiteral("x"));
        assign(2, other);
        const int dataset = addDataset(QStringLiteral("d"));
        const QVector<int> releases = addReleases(dataset, c.releases);
        // This earlier role must be gone afterwards, even for the unknown type 7, which puts
        // nothing in its place.
        if (!releases.isEmpty())
            assign(4, releases[0]);

        groups.setDefaultGroupReleases(dataset, c.studyType);

        // The other dataset's row was inserted first, so it leads the list. Release numbers in the
        // cases count from 1, hence the minus one below.
        Pairs expected = {{2, other}};
        for (const auto& pair : c.expected)
            expected.append({pair.first, releases[pair.second - 1]});
        EXPECT_EQ(expected, storedPairs());
    }
}

TEST_F(GroupsTest, TripleDesignListsVirtualReleasesThenR2AndR3)
{
    setDesign(2, true);
    const int dataset = addDataset(QStringLiteral("d"));
    // Four releases are the fewest with which the default puts two into group 1: the first two are
    // virtual, the third is R2 and the fourth R3.
    const QVector<int> r = addReleases(dataset, 4);
    groups.setDefaultGroupReleases(dataset, 2);
    EXPECT_EQ(QVector<int>({r[0], r[1]}), groups.virtualReleaseIds(dataset));
    EXPECT_EQ(r[2], groups.r2ReleaseId(dataset));
    EXPECT_EQ(r[3], groups.r3ReleaseId(dataset));
    // This design does not use R1, and -1 stands for no release.
    EXPECT_EQ(-1, groups.r1ReleaseId(dataset));
    EXPECT_EQ(r, groups.designReleaseIds(dataset));
    EXPECT_TRUE(groups.isGroupDefinitionComplete(dataset, 2, true));
    EXPECT_TRUE(groups.isVirtualRelease(dataset, r[1]));
    EXPECT_FALSE(groups.isVirtualRelease(dataset, r[2]));
}

TEST_F(GroupsTest, ReleaseGroupPrefersR2ThenR3ThenTheDesignsFirstGroup)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int only = addRelease(dataset, QStringLiteral("r"));
    setDesign(2, true);
    groups.setDefaultGroupReleases(dataset, 2);
    // The only release now holds groups 1, 3 and 4 at once, and just one code can be returned: 3
    // wins.
    EXPECT_EQ(3, groups.releaseGroup(dataset, only));

    setDesign(0, true);
    // The release now holds groups 2 and 1, neither of them R2 or R3, so the virtual-release flag
    // decides between the two. The rows stay the same when the flag changes below.
    groups.setDefaultGroupReleases(dataset, 0);
    EXPECT_EQ(1, groups.releaseGroup(dataset, only));
    setDesign(0, false);
    EXPECT_EQ(2, groups.releaseGroup(dataset, only));
    // A release without any assignment gives 5, a code whose name is NA.
    EXPECT_EQ(5, groups.releaseGroup(dataset, only + 1));
}

TEST_F(GroupsTest, PairedDesignWithOnlyR1IsIncomplete)
{
    setDesign(1, false);
    const int dataset = addDataset(QStringLiteral("d"));
    const int release = addRelease(dataset, QStringLiteral("r"));
    assign(2, release);
    // The missing R2 keeps its place as -1, so the list still has one entry per group of the
    // design.
    EXPECT_EQ(QVector<int>({release, -1}), groups.designReleaseIds(dataset));
    EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, 1, false));
}

TEST_F(GroupsTest, CompletenessPerDesign)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int release = addRelease(dataset, QStringLiteral("r"));
    for (int type : {0, 1, 2, 3}) {
        EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, type, true));
        EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, type, false));
    }
    // The same release joins one more group at each step, which shows what each design waits for:
    // type 0 needs group 1 with the virtual-release flag and group 2 without it, type 1 needs 2
    // and 3, type 2 needs 1, 3 and 4. The unknown type 3 stays incomplete even with all four
    // filled.
    assign(1, release);
    EXPECT_TRUE(groups.isGroupDefinitionComplete(dataset, 0, true));
    EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, 0, false));
    assign(2, release);
    EXPECT_TRUE(groups.isGroupDefinitionComplete(dataset, 0, false));
    EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, 1, false));
    assign(3, release);
    EXPECT_TRUE(groups.isGroupDefinitionComplete(dataset, 1, false));
    EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, 2, true));
    assign(4, release);
    EXPECT_TRUE(groups.isGroupDefinitionComplete(dataset, 2, true));
    EXPECT_FALSE(groups.isGroupDefinitionComplete(dataset, 3, true));
}

TEST_F(GroupsTest, DatasetWithoutReleasesHasNoAssignment)
{
    const int dataset = addDataset(QStringLiteral("d"));
    groups.setDefaultGroupReleases(dataset, 2);
    EXPECT_EQ(0, rowCount("groups_releases"));
    EXPECT_EQ(-1, groups.r1ReleaseId(dataset));
    EXPECT_TRUE(groups.virtualReleaseIds(dataset).isEmpty());
}

TEST_F(GroupsTest, OnlyTheFourStoredGroupsGiveReleases)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int release = addRelease(dataset, QStringLiteral("r"));
    // The rows are really stored, so the empty answers below come from the query's limit on group
    // codes.
    assign(5, release);
    assign(0, release);
    EXPECT_TRUE(groups.releaseIds(dataset, 5).isEmpty());
    EXPECT_TRUE(groups.releaseIds(dataset, 0).isEmpty());
}

TEST_F(GroupsTest, PairsOfTheDesignComeFromEveryDataset)
{
    setDesign(1, true);
    const int first = addRelease(addDataset(QStringLiteral("a")), QStringLiteral("r"));
    const int second = addRelease(addDataset(QStringLiteral("b")), QStringLiteral("r"));
    // The first release is in all four groups, but a paired design uses only 2 and 3, so its rows
    // for 1 and 4 are left out.
    for (int group : {1, 2, 3, 4})
        assign(group, first);
    assign(3, second);
    EXPECT_EQ(Pairs({{2, first}, {3, first}, {3, second}}), groups.groupReleasePairs());
}

TEST_F(GroupsTest, SetGroupReleasesReplacesTheWholeTable)
{
    // No release with id 50 was created, so a replacement that went through the releases of a
    // dataset would miss this row.
    assign(1, 50);
    groups.setGroupReleases({{3, 7}, {4, 8}});
    EXPECT_EQ(Pairs({{3, 7}, {4, 8}}), storedPairs());
}

TEST_F(GroupsTest, DesignGroupsAndNames)
{
    struct Case {
        int type;
        bool virtualRelease;
        QVector<int> groups;
    };
    // The flag switches type 0 between groups 1 and 2 and makes no difference to type 1. The
    // unknown type 9 has no groups.
    const QVector<Case> cases = {{0, true, {1}},     {0, false, {2}},       {1, true, {2, 3}},
                                 {1, false, {2, 3}}, {2, false, {1, 3, 4}}, {9, true, {}}};
    for (const Case& c : cases) {
        setDesign(c.type, c.virtualRelease);
        EXPECT_EQ(c.groups, GroupsController().designGroups()) << c.type << c.virtualRelease;
    }
    const QMap<int, QString> names = GroupsController::groupNames();
    EXPECT_EQ(QStringList({"V1", "R1", "R2", "R3"}), QStringList(names.values()));
    EXPECT_EQ(QList<int>({1, 2, 3, 4}), names.keys());
    EXPECT_EQ(QStringLiteral("R2"), releaseGroupName(3));
    EXPECT_EQ(QStringLiteral("NA"), releaseGroupName(0));
    EXPECT_EQ(QStringLiteral("NA"), releaseGroupName(5));
}

TEST_F(GroupsTest, ResetGroupsNeedsTheGroupsModel)
{
    // Starting from an empty table shows that a reset which answers false has not written some of
    // the rows either.
    exec("DELETE FROM groups");
    EXPECT_FALSE(GroupsController().resetGroups());
    EXPECT_EQ(0, rowCount("groups"));
}

} // namespace
