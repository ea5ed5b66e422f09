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
    remakeStudyModels();
    resetStudyTables(all, design);
}

void remakeStudyModels()
{
    // The models describe the tables only; those they replace stay alive for their users.
    SorelDB::instance()->createModels();
}

void resetStudyTables(bool all, const QVariant& design)
{
    SorelSettings* settings = SorelSettings::instance();
    SorelDB* db = SorelDB::instance();
    settings->reset(all);
    db->resetTables({db->model(SettingsTable)});
    db->createTables();

    settings->setValue(StudyTypeKey, design);
    if (design.toInt() == TripleReleaseStudy)
        settings->setValue(UsingVirtualReleaseKey, true);
    settings->setValue(OptimizerKey, settings->stringValue(OptimizerDefaultKey));
    settings->setValue(EstimationEndingCriterionKey, 0.0001);
}

} // namespace sorel
