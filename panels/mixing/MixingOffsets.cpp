/*
 * Collects the stored offsets that the study type in the settings calls for. R2 is entered for two
 * designs and R3 for one, and a stored 0 is entered like any other value. Other study types give
 * an empty map.
 */
#include "panels/mixing/MixingOffsets.h"

#include "studydb/queries/ReleaseGroup.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace sorel {

QMap<int, int> storedMixingOffsets()
{
    const SorelSettings* settings = SorelSettings::instance();
    const int design = settings->value(StudyTypeKey).toInt();
    QMap<int, int> offsets;
    if (design == PairedReleaseStudy || design == TripleReleaseStudy)
        offsets.insert(R2Group, settings->value(R2offsetKey).toInt());
    if (design == TripleReleaseStudy)
        offsets.insert(R3Group, settings->value(R3offsetKey).toInt());
    return offsets;
}

} // namespace sorel
