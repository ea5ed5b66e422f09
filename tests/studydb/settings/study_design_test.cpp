/*
 * Checks what each study design asks for: the release groups in use, the number of releases and
 * the fewest sites. The functions under test take no design as an argument but read it from the
 * settings, so each case stores a study type before it asks.
 */
#include "../support/StudyDbTest.h"

#include "studydb/queries/ReleaseGroup.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"
#include "studydb/settings/StudyType.h"

namespace {

using namespace sorel;

struct DesignCase {
    int studyType;
    QVector<int> rolesWithVirtualRelease;
    QVector<int> rolesWithoutVirtualRelease;
    int releases;
    int sitesWithVirtualRelease;
    int sitesWithoutVirtualRelease;
};

using StudyDesignTest = StudyDbTest;

TEST_F(StudyDesignTest, WhatEachDesignRequires)
{
    // 3 and -1 are no design: they require nothing.
    const QVector<DesignCase> cases = {
        {SingleReleaseStudy, {V1Group}, {R1Group}, 1, 3, 2},
        {PairedReleaseStudy, {R1Group, R2Group}, {R1Group, R2Group}, 2, 2, 2},
        {TripleReleaseStudy, {V1Group, R2Group, R3Group}, {V1Group, R2Group, R3Group}, 3, 4, 4},
        {3, {}, {}, 0, 0, 0},
        {-1, {}, {}, 0, 0, 0},
    };
    for (const DesignCase& design : cases) {
        SCOPED_TRACE(design.studyType);
        // StudyTypeKey is a database key, which is why the fixture has to provide an open study.
        SorelSettings::instance()->setValue(StudyTypeKey, design.studyType);
        // Every group code, NoReleaseGroup included, and the code below the first.
        for (int role = V1Group - 1; role <= NoReleaseGroup; ++role) {
            // Roles outside the list must be refused too: for the paired design V1 gives false
            // with and without a virtual release.
            EXPECT_EQ(design.rolesWithVirtualRelease.contains(role), isReleaseRoleUsed(role, true))
                << role;
            EXPECT_EQ(design.rolesWithoutVirtualRelease.contains(role),
                      isReleaseRoleUsed(role, false))
                << role;
        }
        EXPECT_EQ(design.releases, releaseCount());
        // Only the single design depends on the flag: 3 sites with a virtual release, 2 without.
        EXPECT_EQ(design.sitesWithVirtualRelease, minimumSiteCount(true));
        EXPECT_EQ(design.sitesWithoutVirtualRelease, minimumSiteCount(false));
    }
}

TEST_F(StudyDesignTest, TheTripleDesignIsTheDefault)
{
    SorelSettings::instance()->remove(StudyTypeKey);
    EXPECT_EQ(3, releaseCount());
    EXPECT_FALSE(isReleaseRoleUsed(R1Group, true));
}

} // namespace
