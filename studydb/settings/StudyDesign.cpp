/*
 * Answers what a study design requires by switching on the study_type setting, read anew at each
 * call. The three functions must agree for each design: the number of roles isReleaseRoleUsed
 * accepts equals releaseCount.
 */
#include "studydb/settings/StudyDesign.h"

#include "studydb/queries/ReleaseGroup.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace {

int currentStudyType()
{
    // toInt turns an invalid value into 0, which is SingleReleaseStudy, so before initDbSettings
    // has registered the key the design reads as single release and not as unknown.
    return SorelSettings::instance()->value(sorel::StudyTypeKey).toInt();
}

} // namespace

bool isReleaseRoleUsed(int role, bool usingVirtualRelease)
{
    switch (currentStudyType()) {
    case sorel::SingleReleaseStudy:
        return role == (usingVirtualRelease ? sorel::V1Group : sorel::R1Group);
    case sorel::PairedReleaseStudy:
        return role == sorel::R1Group || role == sorel::R2Group;
    case sorel::TripleReleaseStudy:
        return role == sorel::V1Group || role == sorel::R2Group || role == sorel::R3Group;
    default:
        return false;
    }
}

int releaseCount()
{
    switch (currentStudyType()) {
    case sorel::SingleReleaseStudy:
        return 1;
    case sorel::PairedReleaseStudy:
        return 2;
    case sorel::TripleReleaseStudy:
        return 3;
    default:
        return 0;
    }
}

int minimumSiteCount(bool usingVirtualRelease)
{
    switch (currentStudyType()) {
    case sorel::SingleReleaseStudy:
        return usingVirtualRelease ? 3 : 2;
    case sorel::PairedReleaseStudy:
        return 2;
    case sorel::TripleReleaseStudy:
        return 4;
    default:
        return 0;
    }
}
