#pragma once

#include "framework/db/DbController.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

// The tags of a dataset: their ids by code, which are active (the user's
// attribute-group selection), and the counts the reports show. Only active tags
// enter the estimates.
class TagsController : public zor::DbController {
public:
    TagsController();

    // The tag's id, the code bound as a parameter; -1 when the dataset has no such
    // tag.
    int tagId(int datasetId, const QString& tagCode);
    // Release id to its number of active tags; releases without any are absent.
    QMap<int, int> activeTagCounts(int datasetId);
    // Release id to the number of its active tags' detections with code 1 at the first site
    // (sequence 1), that is the active tags seen there; releases without any are absent.
    QMap<int, int> firstSiteDetectionCounts(int datasetId);
    // Makes every tag of the dataset active or inactive; the error type.
    int setAllActive(int datasetId, bool active);
    // In one transaction: every tag of the dataset inactive, then the tags of the
    // groups active. The last step's result (zor::SQL_DONE on success), 0 for an
    // empty list, or the error type of a failure that rolled everything back.
    int activateAttributeGroups(int datasetId, const QList<int>& attributeGroupIds);
    int activateAttributeGroup(int datasetId, int attributeGroupId);
    // The distinct bins that hold active tags, in the order the database returns
    // them.
    QVector<int> activeBinIds(int datasetId);
};
