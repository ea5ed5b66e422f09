#pragma once

#include <QVector>

namespace sorel {

// The current dataset's answers to the layout questions the tag-life correction asks while it
// runs: the active sites, the releases pooled into the virtual release V1 and their bins, the
// release of a bin and the site where the virtual release is formed.
class SorelEnvironment {
public:
    virtual ~SorelEnvironment() = default;

    // Active site ids, ascending.
    virtual QVector<int> siteIds() const = 0;
    // Releases of group V1, ascending by id.
    virtual QVector<int> virtualReleaseIds() const = 0;
    // The bins of each V1 release in name order, the releases in the order of virtualReleaseIds.
    virtual QVector<int> virtualReleaseBinIds() const = 0;
    // 0 for a bin that does not exist.
    virtual int releaseIdOfBin(int binId) const = 0;
    // The first active site; -1 when the dataset has none.
    virtual int firstSiteId() const = 0;
};

} // namespace sorel
