#pragma once

#include <QSet>
#include <QVector>

namespace sorel {

class ReleaseMap;

// What the design likelihoods read of the study database when they are built.
struct LikelihoodInputs {
    int activeSiteCount = 0;
    QSet<int> activeBinIds; // bins holding an active tag

    static LikelihoodInputs read(int datasetId);
};

// The bin ids of a release row of the map; empty for a row the map does not have.
QVector<int> releaseBinIds(const ReleaseMap& releaseMap, int release);

} // namespace sorel
