#include "studydb/settings/StudyDataReset.h"

#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace sorel {

void resetStudyData(bool all)
{
    SorelSettings* settings = SorelSettings::instance();
    SorelDB* db = SorelDB::instance();
    const QVariant design = settings->value(StudyTypeKey);

    settings->reset(all);
    db->resetTables({db->model(SettingsTable)});
    db->createModels();
    db->createTables();

    settings->setValue(StudyTypeKey, design);
    if (design.toInt() == TripleReleaseStudy)
        settings->setValue(UsingVirtualReleaseKey, true);
    settings->setValue(OptimizerKey, settings->stringValue(OptimizerDefaultKey));
    settings->setValue(EstimationEndingCriterionKey, 0.0001);
}

} // namespace sorel
