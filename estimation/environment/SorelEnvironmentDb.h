#pragma once

#include "estimation/environment/SorelEnvironment.h"

namespace sorel {

// The environment of one dataset of the study database. Every answer is read at the time of the
// call, so it follows the user's latest choice of sites and release groups.
class SorelEnvironmentDb : public SorelEnvironment {
public:
    explicit SorelEnvironmentDb(int datasetId);

    int datasetId() const { return datasetId_; }

    QVector<int> siteIds() const override;
    QVector<int> virtualReleaseIds() const override;
    QVector<int> virtualReleaseBinIds() const override;
    int releaseIdOfBin(int binId) const override;
    int firstSiteId() const override;

private:
    int datasetId_;
};

} // namespace sorel
