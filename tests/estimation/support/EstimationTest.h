#pragma once

#include "../../studydb/support/StudyDbTest.h"

#include <QString>
#include <QVector>

// A fresh study database into which a test loads one fixture capture-history file through the
// capture-history loader, with the study design set first and the design's default release
// roles assigned afterwards, as the main window does after a load.
//
// The fixtures (tests/data/estimation) hold the same studies in both layouts:
//   single_*.csv: release Rel1 with lots A (15 tags) and B (6 tags), sites Weir, Bridge, Mouth;
//   paired_*.csv: releases Upper (lot L1) and Lower (lot L2), three sites;
//   triple_*.csv: releases RelA (lots b, a), RelB (lot c), RelC (lot d), RelD (lot e), sites
//     Dam, Spill, Bend, Estuary; by default V1 = RelA and RelB, R2 = RelC, R3 = RelD;
//   seven_sites_per_detection.csv: release Rel7, lot L, seven sites, one tag seen only at the
//     last site.
// "_per_tag" files have one line per tag, "_per_detection" files one line per detection, the
// detections of a tag spread over the file.
class EstimationTest : public StudyDbTest {
protected:
    // Loads the fixture file for the study type (0 single, 1 paired, 2 triple); returns the new
    // dataset id, or -1 after a failed load (the test then fails).
    int loadStudy(const QString& fileName, int studyType, bool usingVirtualRelease = false);

    // Ids by name within the loaded study; -1 when absent.
    int releaseId(const QString& name);
    int binId(const QString& releaseName, const QString& binName);
    int siteId(const QString& name);
    // Drops the indexes of the detections table, as a study database made before they existed
    // lacks them: queries then return detections in the order the file listed them.
    void dropDetectionIndexes();
    // Marks exactly the first count sites of the dataset active.
    void setFirstSitesActive(int datasetId, int count);
};

// A history as the statistics keep it: the release code 1, then the codes at the sites.
QVector<int> history(const char* siteCodes);
