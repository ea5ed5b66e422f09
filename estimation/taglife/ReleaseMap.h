#pragma once

#include <QPair>
#include <QVector>

namespace sorel {

// For the current dataset and design, per release index of the statistics and estimates: the
// bin ids by bin index and the site ids by site index. An actual release's row of sites begins
// with -1, standing for the release itself (site index 0); a row of a release pooled into the
// virtual release V1 begins with the first active site, where that release is formed. Built
// once from the database; it keeps no database object.
class ReleaseMap {
public:
    virtual ~ReleaseMap();

    int releaseCount() const { return releaseSiteIds_.size(); }
    const QVector<QVector<int>>& releaseSiteIds() const { return releaseSiteIds_; }
    const QVector<QVector<int>>& releaseBinIds() const { return releaseBinIds_; }

    // The bin of (release index, bin index) and the site of (release index, site index); -1
    // outside the map.
    int binId(int release, int bin) const;
    int siteId(int release, int site) const;

    // (release index, bin index) of the first row, in release order, that holds the bin;
    // (-1, -1) when none does.
    QPair<int, int> findBin(int binId) const;
    // The position of the site in the release's row of sites; -1 when absent or the release
    // index is outside the map.
    int siteIndex(int release, int siteId) const;

protected:
    ReleaseMap() = default;

    // Appends a row: the given sites and the release's bins in name order (none for -1).
    void addRelease(int releaseId, const QVector<int>& siteIds);
    // -1 followed by the sites: the sites of an actual release.
    static QVector<int> fromRelease(const QVector<int>& siteIds);

private:
    QVector<QVector<int>> releaseSiteIds_;
    QVector<QVector<int>> releaseBinIds_;
};

} // namespace sorel
