#pragma once

#include "reports/SorelReport.h"

#include <QMap>

class QTextCursor;

// The dataset report (DatasetReportKind): the loaded capture-history data, its attribute group, the
// active tags per release, the releases of each release group and the status of every site.
// It reads the settings and the study database only, all of it before it writes.
class DatasetReport : public SorelReport {
    Q_OBJECT
public:
    explicit DatasetReport(zor::ThreadRunner* runner);

protected:
    void writeDocument() override;

private:
    struct Contents;
    void writeReleases(QTextCursor& cursor, const Contents& contents);
    void writeGroups(QTextCursor& cursor, const Contents& contents);
    void writeSites(QTextCursor& cursor, const Contents& contents);
};

// Per release of the dataset, the number of its active tags detected (code 1) at the first
// site; releases without such detections have no entry.
QMap<int, int> firstSiteDetectionCounts(int dataset);
