#include "studydb/settings/CurrentDataset.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

int currentDatasetId(int unset)
{
    const QVariant value = SorelSettings::instance()->value(CurrentDatsetKey);
    return value.isValid() ? value.toInt() : unset;
}

} // namespace sorel
