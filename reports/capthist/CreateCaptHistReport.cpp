/*
 * Picks the report class from the study type in the settings at the moment of the call, so a
 * report that already exists keeps its design when the setting changes later.
 */
#include "reports/capthist/CreateCaptHistReport.h"

#include "reports/capthist/CaptHistReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

CaptHistReport* createCaptHistReport(zor::ThreadRunner* runner)
{
    switch (SorelSettings::instance()->value(sorel::StudyTypeKey).toInt()) {
    case sorel::SingleReleaseStudy:
        return new SingleReleaseCaptHistReport(runner);
    case sorel::PairedReleaseStudy:
        return new PairedReleaseCaptHistReport(runner);
    case sorel::TripleReleaseStudy:
        return new TripleReleaseCaptHistReport(runner);
    default:
        return nullptr;
    }
}
