#include "studydb/settings/StudyDataReset.h"

#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace sorel {

void resetStudyData(bool all)
{
    const QVariant design = SorelSettings::instance()->value(StudyTypeKey);
    emptyStudyData(all);
    restoreStudyDefaults(design);
}

void emptyStudyData(bool all)
{
    SorelDB* db = SorelDB::instance();
    SorelSettings::instance()->reset(all);
    db->resetTables({db->model(SettingsTable)});
}

void restoreStudyDefaults(const QVariant& design)
{
    SorelSettings* settings = SorelSettings::instance();
    SorelDB* db = SorelDB::instance();
    db->createModels();
    db->createTables();

    settings->setValue(StudyTypeKey, design);
    if (design.toInt() == TripleReleaseStudy)
        settings->setValue(UsingVirtualReleaseKey, true);
    settings->setValue(OptimizerKey, settings->stringValue(OptimizerDefaultKey));
    settings->setValue(EstimationEndingCriterionKey, 0.0001);
}

} // namespace sorel
