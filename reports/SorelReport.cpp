#include "reports/SorelReport.h"

SorelReport::SorelReport(int reportKind, zor::ThreadRunner* runner)
    : zor::QtReport(reportKind, runner)
{
}

void SorelReport::setDataMgr(sorel::DataMgr*) {}
