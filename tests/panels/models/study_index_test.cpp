/*
 * Checks the shared index that gives the column counts, site names, release names and groups for
 * the current design. Each case puts the study type, the virtual release flag and the current
 * dataset in place, then calls refresh before it asks anything, because the single StudyIndex
 * instance carries over from case to case. The column count also depends on the parameter kind, so
 * that is set before each count. The last test changes the database after the refresh to tell kept
 * answers from those looked up again.
 */
#include "../../estimation/support/EstimationTest.h"

#include "panels/models/StudyIndex.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QStringList>

#include <ostream>

namespace {

// The reach counts are signed because they go below zero when no dataset is current: survival is
// -1 and capture 0 without a virtual release, and each is one less with it.
struct IndexCase {
    const char* file; // null: no dataset current
    int studyType;
    bool virtualRelease;
    int activeSites; // -1: all
    int survivalReaches;
    int captureReaches;
    const char* firstSite;
    QStringList releases; // "name (group)"
};

void PrintTo(const IndexCase& c, std::ostream* os)
{
    *os << (c.file ? c.file : "no dataset") << ", design " << c.studyType
        << (c.virtualRelease ? ", virtual" : "");
}

class StudyIndexTest : public EstimationTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(StudyIndexTest, CountsNamesAndGroupsOfTheDesign)
{
    const IndexCase c = GetParam();
    SorelSettings* settings = SorelSettings::instance();
    int dataset = -1;
    if (c.file) {
        dataset = loadStudy(QString::fromLatin1(c.file), c.studyType, c.virtualRelease);
        ASSERT_GT(dataset, 0);
        // Sites are switched off before the refresh below, so that the index counts only the
        // active ones; -1 leaves them as loaded.
        if (c.activeSites >= 0)
            setFirstSitesActive(dataset, c.activeSites);
    } else {
        // loadStudy is handed the design in the other branch; here no study is loaded, so the
        // design is stored directly.
        settings->setValue(sorel::StudyTypeKey, c.studyType);
        settings->setValue(sorel::UsingVirtualReleaseKey, c.virtualRelease);
    }
    settings->setValue(sorel::CurrentDatsetKey, dataset);
    StudyIndex* index = StudyIndex::instance();
    index->refresh();

    index->setParameterKind(StudyIndex::Survival);
    EXPECT_EQ(index->columnCount(), c.survivalReaches);
    index->setParameterKind(StudyIndex::Capture);
    EXPECT_EQ(index->columnCount(), c.captureReaches);
    // Columns count from zero: 3 capture reaches make column 2 the last. The rule holds with no
    // columns too, where -1 is expected to count as the last.
    EXPECT_TRUE(index->isLastColumn(c.captureReaches - 1));
    EXPECT_FALSE(index->isLastColumn(c.captureReaches - 2));
    index->setParameterKind(7);
    EXPECT_EQ(index->columnCount(), index->siteIds().size());

    EXPECT_EQ(index->siteName(0), QString::fromLatin1(c.firstSite));
    // The site index is one above the column while the release index equals its position, in every
    // case, with or without a virtual release or a dataset.
    EXPECT_EQ(index->siteIndex(2), 3);
    EXPECT_EQ(index->releaseIndex(2), 2);
    QStringList releases;
    for (int j = 0; j < index->releaseCount(); ++j)
        releases << index->releaseName(j) + " (" + index->groupName(j) + ")";
    EXPECT_EQ(releases, c.releases);
    // One past the end and -1 both give an empty name.
    EXPECT_TRUE(index->siteName(index->siteIds().size()).isEmpty());
    EXPECT_TRUE(index->releaseName(-1).isEmpty());
}

// A virtual release takes one reach from each count and moves the first site along: the same file
// gives 2 and 3 from Weir without it, 1 and 2 from Bridge with it. Without a dataset the study
// type still sets the number of releases, one for design 0 and two for design 1, each nameless and
// in group NA.
INSTANTIATE_TEST_SUITE_P(
    Designs, StudyIndexTest,
    ::testing::Values(
        IndexCase{nullptr, 0, false, -1, -1, 0, "", {" (NA)"}},
        IndexCase{nullptr, 1, true, -1, -2, -1, "", {" (NA)", " (NA)"}},
        IndexCase{"single_per_tag.csv", 0, false, -1, 2, 3, "Weir", {"Rel1 (R1)"}},
        IndexCase{"single_per_tag.csv", 0, true, -1, 1, 2, "Bridge", {"Rel1 (V1)"}},
        IndexCase{"paired_per_tag.csv", 1, false, -1, 2, 3, "Site 1", {"Upper (R1)", "Lower (R2)"}},
        IndexCase{"triple_per_tag.csv",
                  2,
                  true,
                  -1,
                  2,
                  3,
                  "Spill",
                  {"RelA (V1)", "RelB (V1)", "RelC (R2)", "RelD (R3)"}},
        IndexCase{"seven_sites_per_detection.csv", 0, false, 5, 4, 5, "S1", {"Rel7 (R1)"}},
        IndexCase{"seven_sites_per_detection.csv", 0, true, 5, 3, 4, "S2", {"Rel7 (V1)"}}));

// RelD is the fourth release in this design's order, hence index 3.
TEST_F(EstimationTest, StudyIndexGroupOfAReleaseOutsideTheDesignIsNA)
{
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), 2, true);
    ASSERT_GT(dataset, 0);
    // RelD leaves R3; the index keeps it until refreshed, and asks the database for its group.
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
    StudyIndex::instance()->refresh();
    exec("DELETE FROM groups_releases WHERE release_id = " + std::to_string(releaseId("RelD")));
    EXPECT_EQ(StudyIndex::instance()->releaseName(3), QStringLiteral("RelD"));
    EXPECT_EQ(StudyIndex::instance()->groupName(3), QStringLiteral("NA"));
}

} // namespace
