#pragma once

#include "studydb/queries/LotsController.h"

#include <QMap>
#include <QString>
#include <QVector>

// The bins: one per (release, lot name) pair, named after the lot. Each bin can
// be mapped to a tag-life dataset, whose curve corrects the estimates of its
// tags. An unmapped bin reads as tag-life dataset 0.
class BinsController {
public:
    using LotTagLife = LotsController::LotTagLife;

    // The first bin of the dataset the database returns; 0 when it has none.
    int firstBinId(int datasetId);
    // The release's bin ids in the order of their names.
    QVector<int> binIds(int releaseId);
    QVector<int> binIdsOfTagLifeDataset(int tagLifeDatasetId);
    // 0 for a bin that does not exist.
    int releaseIdOfBin(int binId);
    // The number of distinct tag-life datasets the dataset's bins are mapped to
    // (unmapped bins not counted).
    int tagLifeDatasetCount(int datasetId);
    // The distinct tag-life dataset ids of the dataset's bins (0 for unmapped).
    QVector<int> tagLifeDatasetIds(int datasetId);
    QMap<int, QString> binNames(int releaseId);
    // Whether some release of the dataset has more than one bin.
    bool hasSeveralBinsPerRelease(int datasetId);
    // Maps every unmapped bin of the dataset to the tag-life dataset; the error type
    // (-1 without the study tables).
    int setDefaultTagLifeDataset(int datasetId, int tagLifeDatasetId);
    int clearTagLifeDatasets(int datasetId);
    // Every bin takes the tag-life dataset of the lot of the same name. Stops at the
    // first failing write and returns its error type (-1 without the study tables); 0
    // when all were written.
    int setTagLifeDatasetsByName(const QVector<LotTagLife>& pairs, int datasetId);
};
