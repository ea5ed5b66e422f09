/*
 * Checks how the release maps for single, paired and triple designs turn the study database into
 * rows, one per release, of site ids and bin ids. Each test first assigns releases to groups as
 * its design needs, then builds a map and compares whole rows before trying the lookups between
 * ids and positions. A row holds active sites only, and some rows begin with an extra entry of -1,
 * which moves every site in them up by one position.
 */
#include "estimation/taglife/PairedReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "studydb/queries/ReleaseGroup.h"
#include "tests/studydb/support/StudyDbTest.h"

using namespace sorel;

namespace {

using Rows = QVector<QVector<int>>;

// A dataset with four releases, sites s1 to s5 (s3 inactive, so four active sites) and bins
// whose names put them out of id order.
class ReleaseMapTest : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("study"));
        for (int i = 0; i < 4; ++i)
            releases.append(addRelease(dataset, QStringLiteral("rel%1").arg(i)));
        s1 = addSite(dataset, 1, QStringLiteral("s1"));
        s2 = addSite(dataset, 2, QStringLiteral("s2"));
        addSite(dataset, 3, QStringLiteral("s3"), 0);
        s4 = addSite(dataset, 4, QStringLiteral("s4"));
        s5 = addSite(dataset, 5, QStringLiteral("s5"));
        // Release 0 has bins named b and a; the others one bin each.
        binB = addBin(releases[0], QStringLiteral("b"));
        binA = addBin(releases[0], QStringLiteral("a"));
        // Starts at release 1, so single[i] is the bin of releases[i + 1].
        for (int i = 1; i < 4; ++i)
            single.append(addBin(releases[i], QStringLiteral("c")));
    }

    void assign(int group, int release)
    {
        insert("INSERT INTO groups_releases (group_id, release_id) VALUES (?, ?)",
               {group, release});
    }

    int dataset = -1;
    QVector<int> releases;
    int s1 = 0, s2 = 0, s4 = 0, s5 = 0;
    int binA = 0, binB = 0;
    QVector<int> single;
};

} // namespace

TEST_F(ReleaseMapTest, SingleDesignWithTheVirtualRelease)
{
    // Assigned in reverse on purpose: the rows still come out with releases[0] first. Its bins are
    // in name order, binA before binB, although binB was added first.
    assign(V1Group, releases[1]);
    assign(V1Group, releases[0]);
    const SingleReleaseMapDb map(dataset, true);
    EXPECT_EQ(Rows({{s1, s2, s4, s5}, {s1, s2, s4, s5}}), map.releaseSiteIds());
    EXPECT_EQ(Rows({{binA, binB}, {single[0]}}), map.releaseBinIds());
    EXPECT_EQ(0, map.siteIndex(0, s1));
    // These rows have no -1 entry, so looking up -1 finds nothing; here the result means "not
    // found".
    EXPECT_EQ(-1, map.siteIndex(0, -1));
}

TEST_F(ReleaseMapTest, SingleDesignWithoutAnyV1ReleaseHasNoRows)
{
    assign(R1Group, releases[0]);
    const SingleReleaseMapDb map(dataset, true);
    EXPECT_EQ(0, map.releaseCount());
    EXPECT_EQ(-1, map.siteIndex(0, s1));
    EXPECT_EQ(-1, map.binId(0, 0));
}

TEST_F(ReleaseMapTest, SingleDesignWithoutTheVirtualRelease)
{
    assign(R1Group, releases[0]);
    const SingleReleaseMapDb map(dataset, false);
    EXPECT_EQ(Rows({{-1, s1, s2, s4, s5}}), map.releaseSiteIds());
    EXPECT_EQ(Rows({{binA, binB}}), map.releaseBinIds());
    EXPECT_EQ(1, map.siteIndex(0, s1));
    EXPECT_EQ(4, map.siteIndex(0, s5));
    // Here -1 is a real entry at position 0, which is why s1 is at 1 and s5 at 4.
    EXPECT_EQ(0, map.siteIndex(0, -1));
    EXPECT_EQ(s5, map.siteId(0, 4));
    // The row has five entries, so position 5 is past its end and gives -1, the same value that
    // position 0 holds.
    EXPECT_EQ(-1, map.siteId(0, 5));
}

TEST_F(ReleaseMapTest, SingleDesignWithR1UnassignedHasOneRowWithoutBins)
{
    const SingleReleaseMapDb map(dataset, false);
    EXPECT_EQ(Rows({{-1, s1, s2, s4, s5}}), map.releaseSiteIds());
    EXPECT_EQ(Rows({{}}), map.releaseBinIds());
}

TEST_F(ReleaseMapTest, PairedDesign)
{
    // The R1 release comes later in the dataset than the R2 one, which shows that rows follow the
    // groups: row 0 is releases[2] and row 1 is releases[0].
    assign(R1Group, releases[2]);
    assign(R2Group, releases[0]);
    const PairedReleaseMapDb map(dataset);
    EXPECT_EQ(Rows({{-1, s1, s2, s4, s5}, {-1, s1, s2, s4, s5}}), map.releaseSiteIds());
    EXPECT_EQ(Rows({{single[1]}, {binA, binB}}), map.releaseBinIds());
    EXPECT_EQ(qMakePair(1, 1), map.findBin(binB));
    EXPECT_EQ(qMakePair(0, 0), map.findBin(single[1]));
    // single[0] belongs to releases[1], which is in neither group, so both the row and the
    // position are -1.
    EXPECT_EQ(qMakePair(-1, -1), map.findBin(single[0]));
}

TEST_F(ReleaseMapTest, TripleDesignStartsR2AndR3AtTheThirdActiveSite)
{
    assign(V1Group, releases[0]);
    assign(V1Group, releases[1]);
    assign(R2Group, releases[2]);
    assign(R3Group, releases[3]);
    const TripleReleaseMapDb map(dataset);
    EXPECT_EQ(Rows({{s1, s2, s4, s5}, {s1, s2, s4, s5}, {-1, s4, s5}, {-1, s4, s5}}),
              map.releaseSiteIds());
    EXPECT_EQ(Rows({{binA, binB}, {single[0]}, {single[1]}, {single[2]}}), map.releaseBinIds());
    // The same site has different positions by row: s4 is at 1 after the leading -1 here, but at 2
    // in the V1 rows, where s1 and s2 precede it.
    EXPECT_EQ(1, map.siteIndex(2, s4));
    EXPECT_EQ(-1, map.siteIndex(2, s1));
    EXPECT_EQ(2, map.siteIndex(1, s4));
    EXPECT_EQ(qMakePair(3, 0), map.findBin(single[2]));
}
