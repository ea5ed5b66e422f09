/*
 * Picks the constraint grid class that fits the current study design. The design is read once per
 * call, and a model already created keeps its class, so a change of design calls for new models.
 */
#include "panels/models/ConstrainModelFactory.h"

#include "panels/models/ConstrainIndexTableModels.h"
#include "panels/models/ConstrainTripleReleaseTableModels.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace {

int studyType()
{
    return SorelSettings::instance()->value(sorel::StudyTypeKey).toInt();
}

} // namespace

ConstrainTableModel* createConstrainSurvivalModel(int datasetId)
{
    switch (studyType()) {
    case sorel::SingleReleaseStudy:
    case sorel::PairedReleaseStudy:
        return new ConstrainSurvivalTableModel(datasetId);
    case sorel::TripleReleaseStudy:
        return new ConstrainTripleReleaseSurvivalTableModel(datasetId);
    // An unrecognised design gives null, so callers must test the result before using it.
    default:
        return nullptr;
    }
}

ConstrainTableModel* createConstrainCaptureModel(int datasetId)
{
    // Must group the designs as the survival switch does, or the two grids of one design would
    // come from different families.
    switch (studyType()) {
    case sorel::SingleReleaseStudy:
    case sorel::PairedReleaseStudy:
        return new ConstrainCaptureTableModel(datasetId);
    case sorel::TripleReleaseStudy:
        return new ConstrainTripleReleaseCaptureTableModel(datasetId);
    default:
        return nullptr;
    }
}
