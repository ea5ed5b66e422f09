#pragma once

#include "../../studydb/support/StudyDbTest.h"
#include "SimulatedStudy.h"

// A fresh study database into which a test loads a simulated capture-history file through the
// capture-history loader, with the study design set first and the design's default release
// roles assigned afterwards, as the main window does after a load.
class SimulatedStudyTest : public StudyDbTest {
protected:
    // Returns the new dataset id; the test fails on a failed load.
    int load(const SimulatedStudy& study, int studyType, bool usingVirtualRelease = false);

    // Sites S1 .. Sn with travel times of one day.
    static SimulatedStudy study(const QVector<double>& survival, const QVector<double>& detection);
};
