/*
 * Reads the current dataset id from the settings on each call and keeps no copy.
 */
#include "studydb/settings/CurrentDataset.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

int currentDatasetId()
{
    const QVariant value = SorelSettings::instance()->value(CurrentDatsetKey);
    // toInt on an invalid value would give 0, not -1.
    return value.isValid() ? value.toInt() : -1;
}

} // namespace sorel
