#pragma once

#include "reports/SorelReport.h"

// The tag-life data report (TagLifeDataReportKind): the tag-life datasets with their chosen curve
// and truncation, and how the current dataset's lots map to them. Reads the settings and the study
// database only, all of it before it writes.
class TagLifeDataReport : public SorelReport {
    Q_OBJECT
public:
    explicit TagLifeDataReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;
};
