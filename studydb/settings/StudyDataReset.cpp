#include "studydb/settings/StudyDataReset.h"

#include "studydb/queries/StudyTransaction.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace sorel {

QString resetStudyData(bool all)
{
    const QVariant design = SorelSettings::instance()->value(StudyTypeKey);
    remakeStudyModels();
    return resetStudyTables(all, design);
}

void remakeStudyModels()
{
    // The models describe the tables only; those they replace stay alive for their users.
    SorelDB::instance()->createModels();
}

QString resetStudyTables(bool all, const QVariant& design)
{
    SorelSettings* settings = SorelSettings::instance();
    SorelDB* db = SorelDB::instance();
    // The drops and creates are one transaction (SQLite's schema changes are transactional),
    // and the settings follow only once it went through: a refused reset changes nothing.
    QString refused;
    const bool remade = writeInOneTransaction(
        [db] {
            if (const int result = db->resetTables({db->model(SettingsTable)}))
                return result;
            return db->createTables();
        },
        &refused);
    if (!remade)
        return refused;

    settings->reset(all);
    settings->setValue(StudyTypeKey, design);
    if (design.toInt() == TripleReleaseStudy)
        settings->setValue(UsingVirtualReleaseKey, true);
    settings->setValue(OptimizerKey, settings->stringValue(OptimizerDefaultKey));
    settings->setValue(EstimationEndingCriterionKey, 0.0001);
    return QString();
}

} // namespace sorel
