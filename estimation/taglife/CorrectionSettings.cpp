/*
 * Copies the correction settings and the caller's dataset id into a plain value, so that a
 * settings change made during a run does not reach the copy the run already holds.
 */
#include "estimation/taglife/CorrectionSettings.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

CorrectionSettings CorrectionSettings::current(int datasetId)
{
    const zor::ZorSettings* settings = SorelSettings::instance();
    CorrectionSettings current;
    current.datasetId = datasetId;
    current.usingVirtualRelease = settings->value(UsingVirtualReleaseKey).toBool();
    current.bootstrapIterations = settings->value(TagLifeBootstrapIterationsKey).toInt();
    current.storedIterations = settings->value(TagLifeBootstrapIterationsUsedKey).toInt();
    return current;
}

} // namespace sorel
