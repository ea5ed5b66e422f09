/*
 * Checks the answers of SorelEnvironmentDb against ids looked up by name in the loaded study: the
 * order of the virtual releases and their bins, the release a bin belongs to, and the active
 * sites. Each test loads a fixture first, because the environment is created from the dataset id
 * that loadStudy returns.
 */
#include "../support/EstimationTest.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "studydb/settings/StudyType.h"

namespace {

using sorel::SorelEnvironmentDb;
using EnvironmentTest = EstimationTest;

// RelA has the bins b and a (b made first, so its id is lower), RelB the bin c.
TEST_F(EnvironmentTest, VirtualReleaseBinsFollowTheReleasesThenTheBinNames)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), sorel::TripleReleaseStudy);
    ASSERT_GT(dataset, 0);
    // The ids run against the name order, so a bin list sorted by id cannot pass the check below.
    ASSERT_LT(binId("RelA", "b"), binId("RelA", "a"));
    const SorelEnvironmentDb environment(dataset);

    EXPECT_EQ(QVector<int>({releaseId("RelA"), releaseId("RelB")}),
              environment.virtualReleaseIds());
    EXPECT_EQ(QVector<int>({binId("RelA", "a"), binId("RelA", "b"), binId("RelB", "c")}),
              environment.virtualReleaseBinIds());
    EXPECT_EQ(releaseId("RelA"), environment.releaseIdOfBin(binId("RelA", "a")));
    EXPECT_EQ(releaseId("RelD"), environment.releaseIdOfBin(binId("RelD", "e")));
    // An id 100 past that of e is an unknown bin: the answer is 0, whereas a missing first site is
    // -1.
    EXPECT_EQ(0, environment.releaseIdOfBin(binId("RelD", "e") + 100));
}

// The answers follow the user's site choices made after the environment was created.
TEST_F(EnvironmentTest, SitesAreReadAtEachCall)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), sorel::TripleReleaseStudy);
    ASSERT_GT(dataset, 0);
    const SorelEnvironmentDb environment(dataset);
    // Not in name order, so a list of sites sorted by name would fail here.
    const QVector<int> all{siteId("Dam"), siteId("Spill"), siteId("Bend"), siteId("Estuary")};
    EXPECT_EQ(all, environment.siteIds());
    EXPECT_EQ(siteId("Dam"), environment.firstSiteId());

    exec("UPDATE sites SET active = 0 WHERE name = 'Dam'");
    EXPECT_EQ(all.mid(1), environment.siteIds());
    EXPECT_EQ(siteId("Spill"), environment.firstSiteId());

    exec("UPDATE sites SET active = 0");
    EXPECT_TRUE(environment.siteIds().isEmpty());
    EXPECT_EQ(-1, environment.firstSiteId());
}

// The paired study still has its three sites, so the empty lists come from the lack of V1 releases
// and not from an empty dataset.
TEST_F(EnvironmentTest, WithoutV1ReleasesTheVirtualReleaseIsEmpty)
{
    const int dataset = loadStudy(QStringLiteral("paired_per_tag.csv"), sorel::PairedReleaseStudy);
    ASSERT_GT(dataset, 0);
    const SorelEnvironmentDb environment(dataset);
    EXPECT_TRUE(environment.virtualReleaseIds().isEmpty());
    EXPECT_TRUE(environment.virtualReleaseBinIds().isEmpty());
    EXPECT_EQ(3, environment.siteIds().size());
}

} // namespace
