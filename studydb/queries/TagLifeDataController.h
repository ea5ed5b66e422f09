#pragma once

#include "studydb/queries/TagLifeDataControllerAbstract.h"

// The failure times stored in tag_life_data.
class TagLifeDataController : public sorel::TagLifeDataControllerAbstract {
public:
    // Only stored values that are finite positive numbers; others are skipped.
    QVector<double> failureTimes(int tagLifeDatasetId) override;
};
