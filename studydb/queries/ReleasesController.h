#pragma once

#include "framework/db/DbController.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The releases of a dataset, in ascending id: the order the loader met them.
class ReleasesController : public zor::DbController {
public:
    ReleasesController();

    QStringList releaseNames(int datasetId);
    QVector<int> releaseIds(int datasetId);
    QMap<int, QString> releaseNameMap(int datasetId);
    // The dataset of a release; 0 for a release that has no row.
    int datasetIdOfRelease(int releaseId);
    int releaseCount(int datasetId);
};
