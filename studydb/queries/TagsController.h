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
    // Makes every tag of the dataset active or inactive; the error type. On a failure
    // *error (when given) receives the database's text of it.
    int setAllActive(int datasetId, bool active, QString* error = nullptr);
    // In a transaction of its own: every tag of the dataset inactive, then the tags of the
    // groups active; all of it is stored, or, at the first step that fails (the begin and
    // the commit included), none of it. zor::SQL_DONE when stored, 0 for an empty list
    // (every tag inactive), else the failed step's error type (-1 without a study
    // database), and then *error (when given) holds the database's text of it. Refused
    // while a transaction is open on the connection: it is not written into that one.
    int activateAttributeGroups(int datasetId, const QList<int>& attributeGroupIds,
                                QString* error = nullptr);
    int activateAttributeGroup(int datasetId, int attributeGroupId, QString* error = nullptr);
    // Whether a result of activateAttributeGroups says the tags were stored.
    static bool activated(int result);
    // The distinct bins that hold active tags, in the order the database returns
    // them.
    QVector<int> activeBinIds(int datasetId);
};
