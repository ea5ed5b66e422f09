#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// The lots of a dataset (one per lot name of the capture-history file) and their
// mapping to tag-life datasets. An unmapped lot reads as tag-life dataset 0.
class LotsController {
public:
    // (lot id, tag-life dataset id)
    using LotTagLife = QPair<int, int>;

    // The dataset's lot ids in the order of their names.
    QVector<int> lotIds(int datasetId);
    // The lot's tag-life dataset; 0 when it is unmapped or does not exist.
    int tagLifeDatasetId(int lotId);
    QMap<int, QString> lotNames(int datasetId);
    // Maps every unmapped lot of the dataset to the tag-life dataset; the error type
    // (-1 without the study tables).
    int setDefaultTagLifeDataset(int datasetId, int tagLifeDatasetId);
    int clearTagLifeDatasets(int datasetId);
    // One pair per lot of the dataset, in lot id order.
    QVector<LotTagLife> lotTagLifePairs(int datasetId);
    // Each pair's lot takes its tag-life dataset. Stops at the first failing write and
    // returns its error type (-1 without the study tables); 0 when all were written.
    int setTagLifeDatasets(const QVector<LotTagLife>& pairs);
};
