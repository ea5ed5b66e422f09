#include "../support/StudyDbTest.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"

namespace {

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
    const QVector<DesignCase> cases = {
        {0, {1}, {2}, 1, 3, 2}, {1, {2, 3}, {2, 3}, 2, 2, 2}, {2, {1, 3, 4}, {1, 3, 4}, 3, 4, 4},
        {3, {}, {}, 0, 0, 0},   {-1, {}, {}, 0, 0, 0},
    };
    for (const DesignCase& design : cases) {
        SCOPED_TRACE(design.studyType);
        SorelSettings::instance()->setValue(sorel::StudyTypeKey, design.studyType);
        for (int role = 0; role <= 5; ++role) {
            EXPECT_EQ(design.rolesWithVirtualRelease.contains(role), isReleaseRoleUsed(role, true))
                << role;
            EXPECT_EQ(design.rolesWithoutVirtualRelease.contains(role),
                      isReleaseRoleUsed(role, false))
                << role;
        }
        EXPECT_EQ(design.releases, releaseCount());
        EXPECT_EQ(design.sitesWithVirtualRelease, minimumSiteCount(true));
        EXPECT_EQ(design.sitesWithoutVirtualRelease, minimumSiteCount(false));
    }
}

TEST_F(StudyDesignTest, TheTripleDesignIsTheDefault)
{
    SorelSettings::instance()->remove(sorel::StudyTypeKey);
    EXPECT_EQ(3, releaseCount());
    EXPECT_FALSE(isReleaseRoleUsed(2, true));
}

} // namespace
