#pragma once

#include "framework/db/DbController.h"

#include <QVector>

namespace sorel {

// Source of the failure times of a tag-life dataset. The tag-life fits and the
// correction hold it by this interface so that tests can hand them fixed data.
class TagLifeDataControllerAbstract : public zor::DbController {
public:
    ~TagLifeDataControllerAbstract() override;

    // The dataset's failure times, ascending; empty for an id without data.
    virtual QVector<double> failureTimes(int tagLifeDatasetId) = 0;
};

} // namespace sorel
