#include "estimation/taglife/CorrectionSettings.h"

#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

CorrectionSettings CorrectionSettings::current()
{
    const zor::ZorSettings* settings = SorelSettings::instance();
    CorrectionSettings current;
    current.datasetId = currentDatasetId(0);
    current.usingVirtualRelease = settings->value(UsingVirtualReleaseKey).toBool();
    current.bootstrapIterations = settings->value(TagLifeBootstrapIterationsKey).toInt();
    current.storedIterations = settings->value(TagLifeBootstrapIterationsUsedKey).toInt();
    return current;
}

} // namespace sorel
