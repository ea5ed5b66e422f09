/*
 * Copies the settings a run depends on into one value, so that later changes to them do not alter
 * a run already started.
 */
#include "estimation/jobs/RunInputs.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

RunInputs RunInputs::current(int datasetId)
{
    const zor::ZorSettings* settings = SorelSettings::instance();
    RunInputs current;
    bool known = false;
    // A value that is not a number leaves studyType empty instead of 0.
    const int studyType = settings->value(StudyTypeKey).toInt(&known);
    if (known)
        current.studyType = studyType;
    current.correctionsDisabled = settings->value(TagLifeCorrectionsDisabledKey).toBool();
    current.correction = CorrectionSettings::current(datasetId);
    return current;
}

} // namespace sorel
