#pragma once

#include "tests/estimation/modeled/SimulatedStudyTest.h"

#include "estimation/jobs/DataMgr.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "framework/jobs/ThreadRunner.h"

#include <QString>

#include <memory>

// A simulated study of one design, written in either capture-history layout and loaded as the
// application loads one: the capture histories through the capture-history loader, a sample of
// tag failure times through the tag-life loader, every bin assigned to that tag-life dataset,
// and a curve fitted on this (the GUI) thread and handed to a data manager, which then runs on
// its own thread. Tags live about 27 days (Weibull, scale 30, shape 3); the fish travel about
// four days per reach, so that tags fail along the way.
class ComputeTest : public SimulatedStudyTest {
protected:
    static constexpr int tagLifeIterations = 40;
    static constexpr int fullVarianceIterations = 20;
    // Every stage of the data manager, the correction's emptying of its stored tables included.
    static constexpr int EveryStage = sorel::DataMgr::DatasetAndCorrectionStages |
                                      sorel::DataMgr::ModeledEstimation |
                                      sorel::DataMgr::VarianceBootstrap;

    void SetUp() override;
    void TearDown() override;

    // Single: release Rel (lots A, B), four sites. Paired: Upper (U) and Lower (L). Triple:
    // V1a (a), V1b (b), then R2 (c) and R3 (d) released below the second of five sites.
    static SimulatedStudy designStudy(int studyType, bool perDetection);
    // Loads the study and the failure times; the data manager is pointed at the dataset.
    void loadDesign(int studyType, bool usingVirtualRelease, bool perDetection);
    // A non-parametric curve of the tag-life dataset, fitted here, handed to the manager.
    void handOverCurve();
    // Starts a run and waits (bounded) until it finished and its queued signals arrived.
    void run(int flags);
    QString binName(int binId);

    int datasetId = -1;
    int tagLifeDatasetId = -1;
    std::unique_ptr<sorel::SurvivalFunction> fittedCurve;
    zor::ThreadRunner runner;
    std::unique_ptr<sorel::DataMgr> manager;
};
