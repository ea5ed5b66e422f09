/*
 * Copies the two settings of the attribute-group choice into one value and writes them back, so
 * that a selection read earlier can be restored.
 */
#include "app/window/StoredGroupSelection.h"

#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace sorel {

namespace {

void store(int key, const QVariant& value)
{
    // An invalid QVariant means the key was absent, so restoring it removes the key.
    if (value.isValid())
        SorelSettings::instance()->setValue(key, value);
    else
        SorelSettings::instance()->remove(key);
}

} // namespace

StoredGroupSelection StoredGroupSelection::read()
{
    SorelSettings* settings = SorelSettings::instance();
    return {settings->value(SelectedAttributeKey), settings->value(SelectedAttributeGroupsKey)};
}

void StoredGroupSelection::write() const
{
    store(SelectedAttributeKey, attribute);
    store(SelectedAttributeGroupsKey, groups);
}

} // namespace sorel
