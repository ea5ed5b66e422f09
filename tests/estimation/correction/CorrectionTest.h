#pragma once

#include "tests/estimation/support/EstimationTest.h"

#include "estimation/environment/SorelEnvironment.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "estimation/taglife/SurvivalFunctionMap.h"
#include "estimation/taglife/TagLifeCorrection.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

// A fixture study of tests/data/estimation/taglife (written by make_studies.py there) with one
// tag-life dataset of the failure times FAILURE_TIMES, to which every bin is mapped, and the
// design's statistics, release map and tag-life correction built as the data manager builds
// them. The correction runs 40 bootstrap iterations from the seed 2718, as make_studies.py
// reproduces them.
class CorrectionTest : public EstimationTest {
protected:
    static const QVector<double> failureTimes;
    static constexpr int iterations = 40;
    static constexpr unsigned seed = 2718;

    void SetUp() override;
    void TearDown() override;

    // Loads correction_<study>.csv ("single", "paired" or "triple") for the design and makes
    // its statistics, release map and correction.
    void loadCorrectionStudy(const QString& study, int studyType, bool usingVirtualRelease);
    // Builds the statistics, release map and correction again (after a change of the study).
    void rebuild();
    // A tag-life dataset with the given failure times; returns its id.
    int addTagLifeDataset(const QVector<double>& times);
    // Maps every bin of the lot to the tag-life dataset.
    void mapLot(const QString& lot, int tagLifeDatasetId);
    void setLotActive(const QString& lot, bool active);
    // A non-parametric curve fitted and stored on the dataset's failure times, kept by the
    // fixture and entered in functions under the dataset's id.
    sorel::SurvivalFunction* addNonParametricCurve(int tagLifeDatasetId);
    void runCorrection();

    // The cell of a lot at a site: its release index, bin index and site index.
    struct Position {
        int release;
        int bin;
        int site;
    };
    Position position(const QString& lot, const QString& site) const;
    int lotBin(const QString& lot) const;
    double factor(const QString& lot, const QString& site) const;
    double variance(const QString& lot, const QString& site) const;
    double covariance(const QString& lot1, const QString& site1, const QString& lot2,
                      const QString& site2) const;

    // Lines of correction_expected.txt whose first two words are kind and study, each without
    // those two words.
    static QVector<QStringList> expected(const QString& kind, const QString& study);

    int datasetId = -1;
    int studyType = 0;
    bool virtualRelease = false;
    int curveDataset = -1;
    sorel::SurvivalFunctionMap functions;
    std::vector<std::unique_ptr<sorel::SurvivalFunction>> curves;
    std::unique_ptr<sorel::SorelEnvironment> environment;
    std::shared_ptr<void> statistics;
    std::unique_ptr<sorel::ReleaseMap> releaseMap;
    std::unique_ptr<sorel::TagLifeCorrection> correction;
};
