#pragma once

#include "studydb/queries/TagLifeDataControllerAbstract.h"

// The failure times stored in tag_life_data.
class TagLifeDataController : public sorel::TagLifeDataControllerAbstract {
public:
    QVector<double> failureTimes(int tagLifeDatasetId) override;
};
